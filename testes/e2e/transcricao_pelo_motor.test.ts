// Com o serviço transcrevendo por um motor compatível com a API da OpenAI (o substituto local): o documento
// aberto traz as palavras do motor com tempos e confianças, e a legenda SRT usa os tempos dessas palavras.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TelaDocumento } from './paginas/documento';
import { transcreverEAbrir } from './paginas/fluxos';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { documentoNoDisco } from './suporte/arquivos';

// A forma "segmentos" do substituto: palavras em cada segmento, com espaço na frente e probabilidade.
const PALAVRAS_DO_MOTOR = [
  [
    { t: 'Bom', inicio: 0, fim: 0.4, confianca: 0.91 },
    { t: 'dia', inicio: 0.4, fim: 0.9, confianca: 0.88 },
    { t: 'a', inicio: 0.9, fim: 1.1, confianca: 0.62 },
    { t: 'todos.', inicio: 1.1, fim: 2.2, confianca: 0.95 },
  ],
  [
    { t: 'A', inicio: 2.6, fim: 2.8, confianca: 0.7 },
    { t: 'audiência', inicio: 2.8, fim: 3.9, confianca: 0.83 },
    { t: 'está', inicio: 3.9, fim: 4.5, confianca: 0.97 },
    { t: 'aberta.', inicio: 4.5, fim: 5.8, confianca: 0.99 },
  ],
];

interface PedidoNoMotor {
  campos: Record<string, string[]>;
  nomeArquivo: string;
  tipoArquivo: string;
  bytesArquivo: number;
  problemas: string[];
  status: number;
}

let amb: Ambiente;

beforeAll(async () => {
  amb = await iniciarAmbiente({
    nome: 'transcricao-pelo-motor',
    respostasDialogos: (p) => [[p.gravacao], join(p.exportacoes, 'motor.srt')],
    motor: ['--forma', 'segmentos'],
  });
});

afterAll(async () => {
  await amb?.encerrar();
});

describe('transcrição por um motor compatível com a API da OpenAI', () => {
  it('o documento aberto traz as falas e as palavras do motor, com tempos e confianças', async () => {
    const documento = await transcreverEAbrir(amb.pagina);
    expect(await documento.textos()).toEqual(['Bom dia a todos.', 'A audiência está aberta.']);
    expect(await documento.falas.first().getAttribute('aria-label')).toBe('Fala 1, Falante 1, [00:00:00]');

    const doc = await documentoNoDisco(amb.documentos);
    expect(doc.falantes?.map((f) => f.nome)).toEqual(['Falante 1']);
    expect(doc.segmentos?.map((s) => [s.inicio, s.fim])).toEqual([
      [0, 2.4],
      [2.4, 6],
    ]);
    expect(doc.segmentos?.map((s) => s.palavras)).toEqual(PALAVRAS_DO_MOTOR);

    // O motor recebeu o áudio preparado uma vez, com o formulário que a API documenta e a chave certa.
    const base = new URL(amb.urlMotor!).origin;
    const pedidos = (await (await fetch(`${base}/_registro`)).json()) as PedidoNoMotor[];
    expect(pedidos).toHaveLength(1);
    expect(pedidos[0]!.problemas).toEqual([]);
    expect(pedidos[0]!.status).toBe(200);
    expect(pedidos[0]!.campos.language).toEqual(['pt']);
    expect(pedidos[0]!.bytesArquivo).toBeGreaterThan(0);
  });

  it('a legenda SRT usa os tempos das palavras do motor, não os das falas', async () => {
    const documento = new TelaDocumento(amb.pagina);
    const srt = await documento.exportar('SRT');
    expect(srt).toBe(join(amb.exportacoes, 'motor.srt'));
    const blocos = (await readFile(srt, 'utf8'))
      .split(/\r?\n\r?\n/)
      .filter(Boolean)
      .map((b) => b.split(/\r?\n/));
    // As falas vão de 0 a 2,4 s e de 2,4 a 6 s; as palavras, de 0 a 2,2 s e de 2,6 a 5,8 s.
    expect(blocos).toEqual([
      ['1', '00:00:00,000 --> 00:00:02,200', 'Falante 1: Bom dia a todos.'],
      ['2', '00:00:02,600 --> 00:00:05,800', 'A audiência está aberta.'],
    ]);
    expect(amb.errosPagina).toEqual([]);
  });
});
