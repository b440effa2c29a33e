// Transcrição formatada em DOCX (termo de degravação ou entrevista), montada com a biblioteca docx.
import {
  AlignmentType,
  Document,
  Footer,
  Header,
  LineNumberRestartFormat,
  LineRuleType,
  Packer,
  PageNumber,
  PageOrientation,
  Paragraph,
  Table,
  TableCell,
  TableRow,
  TextRun,
  WidthType,
} from 'docx';
import type { Documento, Segmento } from '../comum/tipos';
import { ceder } from './ceder';
import { falanteDaFala, selecionarFalas } from './falas';
import { LARGURA_TEXTO, MARGENS, PAGINA } from './medidas';
import { modeloDoDocumento, rotuloFalante, type Complemento, type Par } from './modelos';
import { comTempos, type OpcoesExportacao } from './opcoes';
import { sucesso, type Resultado } from './resultado';
import { tempoRelogio } from './tempo';

const FONTE = 'Times New Roman';
const PRETO = '000000';
const LINHA_E_MEIA = { line: 360, lineRule: LineRuleType.AUTO, after: 120 };
const LINHA_SIMPLES = { line: 240, lineRule: LineRuleType.AUTO, after: 0 };
const MARGEM_CELULA = { top: 80, bottom: 80, left: 100, right: 100 };
const COLUNAS = [28, 72] as const;
/** Falas montadas entre duas pausas, para a interface continuar respondendo em documentos longos. */
const FALAS_POR_ETAPA = 1000;

const ESTILOS = {
  default: {
    document: {
      run: { font: FONTE, size: 24, color: PRETO },
      paragraph: { spacing: LINHA_E_MEIA },
    },
  },
  paragraphStyles: [
    {
      id: 'Title',
      name: 'Título',
      basedOn: 'Normal',
      next: 'Normal',
      run: { font: FONTE, size: 24, bold: true, color: PRETO },
      paragraph: { spacing: { line: 360, lineRule: LineRuleType.AUTO, after: 240 }, keepNext: true },
    },
  ],
};

function celula(texto: string, negrito: boolean, largura: number): TableCell {
  return new TableCell({
    width: { size: largura, type: WidthType.PERCENTAGE },
    margins: MARGEM_CELULA,
    children: [new Paragraph({ children: [new TextRun(negrito ? { text: texto, bold: true } : texto)] })],
  });
}

function tabelaDuasColunas(pares: readonly Par[]): Table {
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    columnWidths: COLUNAS.map((p) => Math.round((LARGURA_TEXTO * p) / 100)),
    rows: pares.map(
      ([rotulo, valor]) =>
        new TableRow({
          cantSplit: true,
          children: [celula(rotulo, true, COLUNAS[0]), celula(valor, false, COLUNAS[1])],
        }),
    ),
  });
}

function complemento(c: Complemento): (Paragraph | Table)[] {
  switch (c.tipo) {
    case 'aviso':
      return [new Paragraph({ children: [new TextRun(c.texto)] })];
    case 'convencoes':
      return [
        new Paragraph({ children: [new TextRun({ text: 'Convenções', bold: true })] }),
        tabelaDuasColunas(c.linhas),
        new Paragraph({}),
      ];
    default: {
      const impossivel: never = c;
      return impossivel;
    }
  }
}

function paragrafoFala(documento: Documento, fala: Segmento, juridico: boolean, tempos: boolean): Paragraph {
  const rotulo = rotuloFalante(falanteDaFala(documento, fala), juridico);
  const corridas = [new TextRun({ text: `${rotulo}: `, bold: true }), new TextRun(fala.texto)];
  if (tempos) corridas.unshift(new TextRun(`[${tempoRelogio(fala.inicio)}] `));
  return new Paragraph({ children: corridas });
}

export async function gerarDocx(documento: Documento, opcoes?: OpcoesExportacao): Promise<Resultado<Uint8Array>> {
  const falas = selecionarFalas(documento, opcoes);
  if (!falas.ok) return falas;
  const modelo = modeloDoDocumento(documento);
  const tempos = comTempos(opcoes);

  const corpo: (Paragraph | Table)[] = [
    new Paragraph({ style: 'Title', alignment: AlignmentType.CENTER, children: [new TextRun(modelo.titulo)] }),
    tabelaDuasColunas(modelo.metadados),
    ...complemento(modelo.complemento),
  ];
  for (let i = 0; i < falas.valor.length; i += FALAS_POR_ETAPA) {
    if (i > 0) await ceder();
    for (const fala of falas.valor.slice(i, i + FALAS_POR_ETAPA)) {
      corpo.push(paragrafoFala(documento, fala, modelo.juridico, tempos));
    }
  }

  // Cabeçalho e rodapé ficam fora da numeração de linhas (o Word já faz assim; o LibreOffice precisa do aviso).
  const cabecalho = new Header({
    children: modelo.cabecalho.map(
      (linha) => new Paragraph({ spacing: LINHA_SIMPLES, suppressLineNumbers: true, children: [new TextRun(linha)] }),
    ),
  });
  const rodape = new Footer({
    children: [
      new Paragraph({
        alignment: AlignmentType.CENTER,
        suppressLineNumbers: true,
        children: [new TextRun({ children: ['página ', PageNumber.CURRENT, ' de ', PageNumber.TOTAL_PAGES] })],
      }),
    ],
  });
  const arquivo = new Document({
    creator: 'Verbeta',
    lastModifiedBy: 'Verbeta',
    title: documento.titulo,
    description: 'Degravação em português do Brasil',
    features: { updateFields: true },
    styles: ESTILOS,
    sections: [
      {
        properties: {
          page: {
            size: { width: PAGINA.largura, height: PAGINA.altura, orientation: PageOrientation.PORTRAIT },
            margin: {
              top: MARGENS.superior,
              bottom: MARGENS.inferior,
              left: MARGENS.esquerda,
              right: MARGENS.direita,
              header: MARGENS.cabecalho,
              footer: MARGENS.rodape,
            },
          },
          // Sem "start": o Word conta esse atributo como linhas a pular, e a numeração deve começar em 1.
          lineNumbers: modelo.numerarLinhas
            ? { countBy: 1, restart: LineNumberRestartFormat.CONTINUOUS, distance: 200 }
            : undefined,
        },
        headers: { default: cabecalho },
        footers: { default: rodape },
        children: corpo,
      },
    ],
  });
  await ceder();
  return sucesso(await Packer.pack(arquivo, 'uint8array'));
}
