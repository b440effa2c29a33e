// Ações em lote (falantes e substituição): casos sem mudança, o resultado, e o documento sempre válido.
import { describe, expect, it } from 'vitest';
import type { Documento } from '../../comum/tipos';
import { OPCOES_PADRAO, type OpcoesBusca } from '../busca/localizar';
import type { AcaoDocumento } from './acaoEdicao';
import { aplicarAcao } from './aplicarAcao';
import { documento, fala } from './documentoDeTeste';
import type { AlvoSubstituicao } from './substituir';

const base = documento(
  [
    fala('s1', 'O doutor Sousa chegou.', { conferido: true, palavras: [{ t: 'O', inicio: 0, fim: 0.1 }] }),
    fala('s2', 'Doutor Sousa, bom dia.', { falanteId: 'f2', conferido: true }),
    fala('s3', 'Sousas e sousa.', { falanteId: 'f2' }),
    fala('s4', 'Fim.', { falanteId: 'f3', conferido: true }),
  ],
  {
    falantes: [
      { id: 'f1', nome: 'Juíza' },
      { id: 'f2', nome: 'Testemunha Sousa' },
      { id: 'f3', nome: 'Falante 3' },
      { id: 'f4', nome: 'Sem falas' },
    ],
  },
);
const segs = (d: Documento) => d.segmentos ?? [];

// As regras de validade de um documento gravado: ids de falante únicos e não vazios, nomes não vazios,
// e cada fala com um falante da lista.
function valido(d: Documento): boolean {
  const ids = new Set<string>();
  for (const f of d.falantes ?? []) {
    if (f.id === '' || ids.has(f.id) || f.nome === '') return false;
    ids.add(f.id);
  }
  return segs(d).every((s) => ids.has(s.falanteId));
}

describe('ações em lote sem mudança devolvem o mesmo documento', () => {
  it.each<[string, AcaoDocumento]>([
    ['atribuir a falante inexistente', { tipo: 'atribuirFalante', segmentoIds: ['s1'], falanteId: 'f9' }],
    ['atribuir falas que já são dele', { tipo: 'atribuirFalante', segmentoIds: ['s2', 's3'], falanteId: 'f2' }],
    ['atribuir nenhuma fala', { tipo: 'atribuirFalante', segmentoIds: [], falanteId: 'f1' }],
    ['atribuir falas inexistentes', { tipo: 'atribuirFalante', segmentoIds: ['x'], falanteId: 'f1' }],
    ['adicionar com nome em branco', { tipo: 'adicionarFalante', falanteId: 'n', nome: ' \t' }],
    ['adicionar com id em uso', { tipo: 'adicionarFalante', falanteId: 'f1', nome: 'Ana' }],
    ['adicionar com id em branco', { tipo: 'adicionarFalante', falanteId: ' ', nome: 'Ana' }],
    ['juntar consigo mesmo', { tipo: 'juntarFalantes', origemId: 'f2', destinoId: 'f2' }],
    ['juntar origem inexistente', { tipo: 'juntarFalantes', origemId: 'f9', destinoId: 'f1' }],
    ['juntar destino inexistente', { tipo: 'juntarFalantes', origemId: 'f1', destinoId: 'f9' }],
    ['remover falante com falas', { tipo: 'removerFalante', falanteId: 'f3' }],
    ['remover falante inexistente', { tipo: 'removerFalante', falanteId: 'f9' }],
    ['substituir busca vazia', { tipo: 'substituir', busca: '', substituto: 'x', opcoes: OPCOES_PADRAO }],
    ['substituir sem ocorrência', { tipo: 'substituir', busca: 'Souza', substituto: 'x', opcoes: OPCOES_PADRAO }],
    ['substituir pelo mesmo texto', { tipo: 'substituir', busca: 'fim', substituto: 'Fim', opcoes: { diferenciarMaiusculas: true, palavrasInteiras: false } }],
    ['substituir por si mesmo', { tipo: 'substituir', busca: 'Fim', substituto: 'Fim', opcoes: OPCOES_PADRAO }],
    ['substituir alvo fora de ocorrência', { tipo: 'substituir', busca: 'sousa', substituto: 'x', opcoes: OPCOES_PADRAO, alvo: { segmentoId: 's1', inicio: 3 } }],
    ['substituir alvo em fala inexistente', { tipo: 'substituir', busca: 'sousa', substituto: 'x', opcoes: OPCOES_PADRAO, alvo: { segmentoId: 'x', inicio: 0 } }],
  ])('%s', (_nome, acao) => {
    expect(aplicarAcao(base, acao)).toBe(base);
  });
});

describe('ações em lote com mudança', () => {
  it('atribuir uma sequência desmarca só as falas que mudam de falante', () => {
    const novo = aplicarAcao(base, { tipo: 'atribuirFalante', segmentoIds: ['s1', 's2', 's3'], falanteId: 'f2' });
    expect(segs(novo).map((s) => [s.falanteId, s.conferido])).toEqual([
      ['f2', false],
      ['f2', true],
      ['f2', undefined],
      ['f3', true],
    ]);
    expect(segs(novo)[0]!.palavras).toEqual(segs(base)[0]!.palavras);
    expect(segs(novo)[1]).toBe(segs(base)[1]);
    expect(novo.falantes).toBe(base.falantes);
  });

  it('adicionar põe o falante no fim, com o nome e a sigla aparados', () => {
    const com = aplicarAcao(base, { tipo: 'adicionarFalante', falanteId: 'n1', nome: ' Perito ', sigla: ' P1 ' });
    expect(com.falantes!.at(-1)).toEqual({ id: 'n1', nome: 'Perito', sigla: 'P1' });
    const sem = aplicarAcao(base, { tipo: 'adicionarFalante', falanteId: 'n1', nome: 'Perito', sigla: '  ' });
    expect(sem.falantes!.at(-1)).toEqual({ id: 'n1', nome: 'Perito' });
    expect(sem.segmentos).toBe(base.segmentos);
  });

  it('juntar move as falas da origem ao destino, tira a origem da lista e mantém a conferência', () => {
    const novo = aplicarAcao(base, { tipo: 'juntarFalantes', origemId: 'f2', destinoId: 'f3' });
    expect(novo.falantes!.map((f) => f.id)).toEqual(['f1', 'f3', 'f4']);
    expect(segs(novo).map((s) => [s.falanteId, s.conferido])).toEqual([
      ['f1', true],
      ['f3', true],
      ['f3', undefined],
      ['f3', true],
    ]);
    expect(segs(novo)[0]).toBe(segs(base)[0]);
  });

  it('remover tira um falante sem falas', () => {
    const novo = aplicarAcao(base, { tipo: 'removerFalante', falanteId: 'f4' });
    expect(novo.falantes!.map((f) => f.id)).toEqual(['f1', 'f2', 'f3']);
  });

  const inteiras = { diferenciarMaiusculas: false, palavrasInteiras: true };
  const maiusculas = { diferenciarMaiusculas: true, palavrasInteiras: false };
  it.each<[string, string, string, { opcoes?: OpcoesBusca; alvo?: AlvoSubstituicao }, string[]]>([
    ['todas', 'sousa', 'Souza', {}, ['O doutor Souza chegou.', 'Doutor Souza, bom dia.', 'Souzas e Souza.']],
    ['palavras inteiras', 'sousa', 'Souza', { opcoes: inteiras }, ['O doutor Souza chegou.', 'Doutor Souza, bom dia.', 'Sousas e Souza.']],
    ['diferenciando maiúsculas', 'Sousa', 'Souza', { opcoes: maiusculas }, ['O doutor Souza chegou.', 'Doutor Souza, bom dia.', 'Souzas e sousa.']],
    ['um trecho com espaço', 'doutor sousa', 'Dr. Souza', {}, ['O Dr. Souza chegou.', 'Dr. Souza, bom dia.', 'Sousas e sousa.']],
    ['só a ocorrência do alvo', 'sousa', 'Souza', { alvo: { segmentoId: 's3', inicio: 9 } }, ['O doutor Sousa chegou.', 'Doutor Sousa, bom dia.', 'Sousas e Souza.']],
  ])('substituir: %s', (_nome, busca, substituto, extra, textos) => {
    const novo = aplicarAcao(base, { tipo: 'substituir', busca, substituto, opcoes: OPCOES_PADRAO, ...extra });
    expect(segs(novo).map((s) => s.texto)).toEqual([...textos, 'Fim.']);
  });

  it('substituir desmarca as falas mudadas, não toca nos nomes de falante nem nas falas intactas', () => {
    const novo = aplicarAcao(base, { tipo: 'substituir', busca: 'sousa', substituto: 'Souza', opcoes: OPCOES_PADRAO });
    expect(segs(novo).map((s) => s.conferido)).toEqual([false, false, false, true]);
    expect(segs(novo)[3]).toBe(segs(base)[3]);
    expect(novo.falantes).toBe(base.falantes);
    expect(segs(novo)[0]!.texto).toBe('O doutor Souza chegou.');
  });

  it.each<[string, AcaoDocumento[]]>([
    ['juntar todos num só', [
      { tipo: 'juntarFalantes', origemId: 'f1', destinoId: 'f2' },
      { tipo: 'juntarFalantes', origemId: 'f3', destinoId: 'f2' },
      { tipo: 'removerFalante', falanteId: 'f4' },
    ]],
    ['adicionar e dar falas ao novo', [
      { tipo: 'adicionarFalante', falanteId: 'n1', nome: 'Perito' },
      { tipo: 'atribuirFalante', segmentoIds: ['s1', 's4'], falanteId: 'n1' },
      { tipo: 'removerFalante', falanteId: 'f3' },
    ]],
  ])('o documento continua válido: %s', (_nome, acoes) => {
    let d = base;
    for (const acao of acoes) {
      d = aplicarAcao(d, acao);
      expect(valido(d)).toBe(true);
    }
  });
});
