// DOCX aberto e conferido parte a parte: estilos, seção, cabeçalho, rodapé, tabelas e falas dos dois modelos.
import { beforeAll, describe, expect, it } from 'vitest';
import type { Documento } from '../comum/tipos';
import { gerarDocx } from './docx';
import { criarDocumento, fala } from './documentoTeste';
import type { OpcoesExportacao } from './opcoes';
import { abrirPacote, atributos, filho, filhos, negrito, textoDe, todos, W, type PacoteAberto } from './pacoteTeste';

const FALANTES = [
  { id: 'j', nome: 'Juíza Ana' },
  { id: 't', nome: 'Testemunha', sigla: ' T1 ' },
  { id: 'e', nome: 'Entrevistada', sigla: '  ' },
];
const FALAS = [
  fala('s1', 'j', 1.5, 3, 'Bom dia.'),
  fala('s2', 'x', 61, 62, ''),
  fala('s3', 't', 3725, 3726, 'linha\nquebra'),
  fala('s4', 'e', 3726, 3727, 'sim'),
];

const JURIDICO = criarDocumento(FALAS, FALANTES, { metadados: { processo: ' 0001234-56.2024 ' } });
const ACADEMICO = criarDocumento(FALAS, FALANTES, {
  modelo: 'academico',
  titulo: 'Entrevista <1> & "2"',
  metadados: { pesquisa: 'Memórias do bairro', entrevistaCodigo: 'E-07', dataEntrevista: '2024-03-05' },
});

async function pacote(doc: Documento, opcoes?: OpcoesExportacao): Promise<PacoteAberto> {
  const r = await gerarDocx(doc, opcoes);
  if (!r.ok) throw new Error(r.mensagem);
  return abrirPacote(r.valor);
}

function corpo(p: PacoteAberto): Element[] {
  return Array.from(todos(p.xml('word/document.xml'), 'body')[0]!.children);
}

/** [texto, negrito] de cada corrida de um parágrafo. */
function corridas(paragrafo: Element): [string, boolean][] {
  return filhos(paragrafo, 'r').map((r) => [textoDe(r), negrito(r)]);
}

/** Parte referida por um w:headerReference ou w:footerReference da seção. */
function parteReferida(p: PacoteAberto, referencia: string): Document {
  const sectPr = todos(p.xml('word/document.xml'), 'sectPr')[0]!;
  const ref = filhos(sectPr, referencia);
  expect(ref.map((r) => atributos(r)['type'])).toEqual(['default']);
  const id = ref[0]!.getAttributeNS('http://schemas.openxmlformats.org/officeDocument/2006/relationships', 'id');
  const rels = p.xml('word/_rels/document.xml.rels');
  const alvo = Array.from(rels.getElementsByTagName('Relationship')).find((r) => r.getAttribute('Id') === id);
  return p.xml(`word/${alvo!.getAttribute('Target')}`);
}

function conferirTabela(tabela: Element, pares: readonly (readonly [string, string])[]): void {
  expect(tabela.localName).toBe('tbl');
  const tblPr = filho(tabela, 'tblPr')!;
  expect(atributos(filho(tblPr, 'tblW'))).toEqual({ type: 'pct', w: '5000' });
  expect(filho(tblPr, 'tblStyle')).toBeUndefined();
  const bordas = filho(tblPr, 'tblBorders')!;
  for (const lado of ['top', 'left', 'bottom', 'right', 'insideH', 'insideV']) {
    expect(atributos(filho(bordas, lado)), lado).toEqual({ val: 'single', sz: '4', color: 'auto' });
  }
  const linhas = filhos(tabela, 'tr');
  expect(linhas).toHaveLength(pares.length);
  linhas.forEach((linha, i) => {
    const trPr = filho(linha, 'trPr')!;
    expect(filho(trPr, 'cantSplit')).toBeDefined();
    expect(filho(trPr, 'tblHeader')).toBeUndefined();
    const celulas = filhos(linha, 'tc');
    expect(celulas.map((c) => atributos(filho(filho(c, 'tcPr')!, 'tcW')))).toEqual([
      { type: 'pct', w: '1400' },
      { type: 'pct', w: '3600' },
    ]);
    for (const c of celulas) {
      const margens = filho(filho(c, 'tcPr')!, 'tcMar')!;
      expect(['top', 'bottom', 'left', 'right'].map((l) => atributos(filho(margens, l)))).toEqual([
        { type: 'dxa', w: '80' },
        { type: 'dxa', w: '80' },
        { type: 'dxa', w: '100' },
        { type: 'dxa', w: '100' },
      ]);
      expect(filhos(c, 'p')).toHaveLength(1);
    }
    expect(celulas.map((c) => corridas(filho(c, 'p')!))).toEqual([[[pares[i]![0], true]], [[pares[i]![1], false]]]);
  });
}

describe('gerarDocx, legal model', () => {
  let p: PacoteAberto;
  let antes: number;
  let depois: number;
  beforeAll(async () => {
    antes = Date.now();
    p = await pacote(JURIDICO);
    depois = Date.now();
  });

  it('is a DEFLATE-compressed WordprocessingML package with its properties', () => {
    expect(p.caminhos).toContain('word/document.xml');
    expect([...p.compressao.values()].every((m) => m === 8)).toBe(true);
    const tipos = p.xml('[Content_Types].xml');
    const principal = Array.from(tipos.getElementsByTagName('Override')).find(
      (o) => o.getAttribute('PartName') === '/word/document.xml',
    );
    expect(principal?.getAttribute('ContentType')).toBe(
      'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml',
    );
    const core = p.xml('docProps/core.xml');
    const valor = (nome: string) => core.getElementsByTagName(nome)[0]?.textContent;
    expect([valor('dc:creator'), valor('dc:title'), valor('dc:description')]).toEqual([
      'Verbeta',
      'Audiência de instrução',
      'Degravação em português do Brasil',
    ]);
    for (const nome of ['dcterms:created', 'dcterms:modified']) {
      const instante = Date.parse(valor(nome)!);
      expect(instante).toBeGreaterThanOrEqual(Math.floor(antes / 1000) * 1000);
      expect(instante).toBeLessThanOrEqual(depois);
    }
    expect(filho(p.xml('word/settings.xml').documentElement, 'updateFields')).toBeDefined();
  });

  it('sets the document defaults and exactly one Title style', () => {
    const estilos = p.xml('word/styles.xml');
    const padrao = todos(estilos, 'docDefaults')[0]!;
    const rPr = todos(padrao, 'rPr')[0]!;
    const fonte = { ascii: 'Times New Roman', hAnsi: 'Times New Roman', cs: 'Times New Roman', eastAsia: 'Times New Roman' };
    expect(atributos(filho(rPr, 'rFonts'))).toEqual(fonte);
    expect(['sz', 'szCs', 'color'].map((n) => atributos(filho(rPr, n))['val'])).toEqual(['24', '24', '000000']);
    expect(atributos(todos(padrao, 'spacing')[0])).toEqual({ line: '360', lineRule: 'auto', after: '120' });

    const titulos = todos(estilos, 'style').filter((s) => s.getAttributeNS(W, 'styleId') === 'Title');
    expect(titulos).toHaveLength(1);
    const t = titulos[0]!;
    expect(atributos(t)).toMatchObject({ type: 'paragraph', styleId: 'Title' });
    expect(['name', 'basedOn', 'next'].map((n) => atributos(filho(t, n))['val'])).toEqual(['Título', 'Normal', 'Normal']);
    const pPr = filho(t, 'pPr')!;
    expect(filho(pPr, 'keepNext')).toBeDefined();
    expect(atributos(filho(pPr, 'spacing'))).toEqual({ line: '360', lineRule: 'auto', after: '240' });
    const tr = filho(t, 'rPr')!;
    expect(atributos(filho(tr, 'rFonts'))).toEqual(fonte);
    expect(filho(tr, 'b')).toBeDefined();
    expect(['sz', 'color'].map((n) => atributos(filho(tr, n))['val'])).toEqual(['24', '000000']);
  });

  it('uses no named style but Title in its parts', () => {
    for (const parte of p.caminhos.filter((c) => /^word\/(document|header\d*|footer\d*)\.xml$/.test(c))) {
      const usados = ['pStyle', 'rStyle', 'tblStyle'].flatMap((n) => todos(p.xml(parte), n).map((e) => atributos(e)['val']));
      expect(usados.every((u) => u === 'Title'), parte).toBe(true);
    }
  });

  it('lays out one A4 section with margins and without line numbers', () => {
    const sectPr = todos(p.xml('word/document.xml'), 'sectPr')[0]!;
    expect(atributos(filho(sectPr, 'pgSz'))).toMatchObject({ w: '11906', h: '16838' });
    expect(atributos(filho(sectPr, 'pgMar'))).toMatchObject({
      top: '1701',
      bottom: '1134',
      left: '1701',
      right: '1134',
      header: '567',
      footer: '567',
    });
    expect(filho(sectPr, 'lnNumType')).toBeUndefined();
    expect(todos(p.xml('word/document.xml'), 'sectPr')).toHaveLength(1);
  });

  it('writes the process number in the header and page numbers in the footer', () => {
    const cabecalho = todos(parteReferida(p, 'headerReference'), 'p');
    expect(cabecalho.map(textoDe)).toEqual(['Processo: 0001234-56.2024']);
    expect(atributos(todos(cabecalho[0]!, 'spacing')[0])).toEqual({ line: '240', lineRule: 'auto', after: '0' });

    const rodape = todos(parteReferida(p, 'footerReference'), 'p');
    expect(rodape).toHaveLength(1);
    expect(atributos(todos(rodape[0]!, 'jc')[0])).toEqual({ val: 'center' });
    const sequencia = todos(rodape[0]!, 'r')
      .map((r) => {
        const instrucao = filho(r, 'instrText');
        return instrucao ? `{${instrucao.textContent!.trim()}}` : textoDe(r);
      })
      .join('');
    expect(sequencia).toBe('página {PAGE} de {NUMPAGES}');
    const marcas = todos(rodape[0]!, 'fldChar').map((f) => atributos(f)['fldCharType']);
    expect(marcas.filter((m) => m === 'begin')).toHaveLength(2);
    expect(marcas.filter((m) => m === 'end')).toHaveLength(2);
  });

  it('has the title, the data table, the notice and one paragraph per utterance', () => {
    const [titulo, tabela, aviso, ...resto] = corpo(p);
    expect(filho(filho(titulo!, 'pPr')!, 'pStyle')?.getAttributeNS(W, 'val')).toBe('Title');
    expect(atributos(filho(filho(titulo!, 'pPr')!, 'jc'))).toEqual({ val: 'center' });
    expect(textoDe(titulo!)).toBe('TERMO DE DEGRAVAÇÃO');
    conferirTabela(tabela!, [
      ['Processo', '0001234-56.2024'],
      ['Juízo', 'Não informado'],
      ['Natureza', 'Não informado'],
      ['Data da audiência', 'Não informado'],
      ['Arquivo de mídia', 'audiencia.mp4'],
      ['Duração', '01:02:03'],
      ['SHA-256', 'a'.repeat(64)],
    ]);
    expect(corridas(aviso!)).toEqual([
      ['Degravação feita a partir da gravação. Em caso de divergência, prevalece a gravação.', false],
    ]);
    const falas = resto.filter((e) => e.localName === 'p');
    expect(falas.map(corridas)).toEqual([
      [['[00:00:01] ', false], ['JUÍZA ANA: ', true], ['Bom dia.', false]],
      [['[00:01:01] ', false], ['X: ', true], ['', false]],
      [['[01:02:05] ', false], ['TESTEMUNHA: ', true], ['linha\nquebra', false]],
      [['[01:02:06] ', false], ['ENTREVISTADA: ', true], ['sim', false]],
    ]);
    for (const f of falas) expect(filho(f, 'pPr')).toBeUndefined();
    expect(resto.map((e) => e.localName)).toEqual(['p', 'p', 'p', 'p', 'sectPr']);
  });
});

describe('gerarDocx, academic model', () => {
  let p: PacoteAberto;
  beforeAll(async () => {
    p = await pacote(ACADEMICO);
  });

  it('numbers every line continuously from 1', () => {
    const ln = todos(p.xml('word/document.xml'), 'lnNumType')[0];
    const { start, ...resto } = atributos(ln);
    expect(resto).toEqual({ countBy: '1', restart: 'continuous', distance: '200' });
    // O Word lê start como linhas a pular: ausente ou 0 é o que faz a contagem começar em 1.
    expect([undefined, '0']).toContain(start);
  });

  it('writes research, code, date and duration in the header, both parts without line numbers', () => {
    const linhas = todos(parteReferida(p, 'headerReference'), 'p');
    expect(linhas.map(textoDe)).toEqual([
      'Pesquisa: Memórias do bairro',
      'Código da entrevista: E-07',
      'Data: 05/03/2024 | Duração: 01:02:03',
    ]);
    for (const l of linhas) expect(atributos(todos(l, 'spacing')[0])).toEqual({ line: '240', lineRule: 'auto', after: '0' });
    const rodape = todos(parteReferida(p, 'footerReference'), 'p');
    for (const l of [...linhas, ...rodape]) expect(todos(l, 'suppressLineNumbers')).toHaveLength(1);
  });

  it('has the data table, the conventions and labels by acronym', () => {
    const [titulo, dados, rotulo, convencoes, vazio, ...falas] = corpo(p);
    expect(textoDe(titulo!)).toBe('TRANSCRIÇÃO DE ENTREVISTA');
    conferirTabela(dados!, [
      ['Pesquisa', 'Memórias do bairro'],
      ['Código da entrevista', 'E-07'],
      ['Data', '05/03/2024'],
      ['Duração', '01:02:03'],
    ]);
    expect(corridas(rotulo!)).toEqual([['Convenções', true]]);
    conferirTabela(convencoes!, [
      ['[inaudível hh:mm:ss]', 'Trecho inaudível com indicação do tempo.'],
      ['(...)', 'pausa'],
      ['[sobreposição]', 'Falas simultâneas.'],
    ]);
    expect(vazio!.localName).toBe('p');
    expect(filhos(vazio!, 'r')).toHaveLength(0);
    expect(falas.filter((e) => e.localName === 'p').map((f) => corridas(f)[1]![0])).toEqual([
      'Juíza Ana: ',
      'x: ',
      'T1: ',
      'Entrevistada: ',
    ]);
  });

  it('escapes the title in the package properties', () => {
    expect(p.xml('docProps/core.xml').getElementsByTagName('dc:title')[0]?.textContent).toBe('Entrevista <1> & "2"');
  });
});

describe('gerarDocx, variants', () => {
  it('lays out an unknown model as academic', async () => {
    const p = await pacote({ ...JURIDICO, modelo: 'outro' });
    expect(textoDe(corpo(p)[0]!)).toBe('TRANSCRIÇÃO DE ENTREVISTA');
    expect(todos(p.xml('word/document.xml'), 'lnNumType')).toHaveLength(1);
  });

  it('keeps title, table and notice without utterances, and leaves times out when asked', async () => {
    const vazio = await pacote(criarDocumento([], [], { metadados: null }));
    expect(corpo(vazio).map((e) => e.localName)).toEqual(['p', 'tbl', 'p', 'sectPr']);
    const semTempos = await pacote(JURIDICO, { incluirTempos: false });
    expect(corridas(corpo(semTempos)[3]!)).toEqual([
      ['JUÍZA ANA: ', true],
      ['Bom dia.', false],
    ]);
  });

  it('exports only reviewed utterances when asked', async () => {
    const doc = criarDocumento([fala('a', 'j', 0, 1, 'um', { conferido: true }), fala('b', 'j', 1, 2, 'dois')], FALANTES);
    const p = await pacote(doc, { somenteConferidas: true });
    expect(corpo(p).slice(3, -1).map(textoDe)).toEqual(['[00:00:00] JUÍZA ANA: um']);
  });

  it('stays well-formed when a text carries characters that XML forbids', async () => {
    const doc = criarDocumento([fala('s1', 'j', 0, 1, 'colado\u000Bdo\u0000editor <b>&amp;')], FALANTES, {
      titulo: 'título\u0001',
    });
    const p = await pacote(doc);
    const xml = p.xml('word/document.xml');
    expect(xml.getElementsByTagName('parsererror')).toHaveLength(0);
    expect(textoDe(corpo(p)[3]!)).toBe('[00:00:00] JUÍZA ANA: coladodoeditor <b>&amp;');
    expect(p.xml('docProps/core.xml').getElementsByTagName('parsererror')).toHaveLength(0);
  });

  it('fails on an invalid interval without producing a document', async () => {
    expect(await gerarDocx(criarDocumento([fala('s9', 'j', 3, 2, '')], FALANTES))).toEqual({
      ok: false,
      mensagem: 'Intervalo inválido na fala s9.',
    });
  });
});
