// Desempenho das exportações num documento de 20.000 falas (metas: TXT e SRT < 300 ms, DOCX < 5 s).
// Rodar em interface/: npx vitest bench --run src/export
// Imprime a média de cada formato e, para o DOCX, o maior trecho sem devolver a vez ao navegador.
import { afterAll, bench, describe } from 'vitest';
import type { Documento, Segmento } from '../comum/tipos';
import { criarDocumento } from './documentoTeste';
import { gerarExportacao } from './exportar';

const FALAS = 20_000;
const FRASE =
  'então eu cheguei lá por volta das oito horas e vi que o portão estava aberto e não tinha ninguém na portaria naquele momento';

function documentoGrande(modelo: string): Documento {
  const palavras = FRASE.split(' ');
  const segmentos: Segmento[] = Array.from({ length: FALAS }, (_, i) => {
    const inicio = i * 6;
    return {
      id: `s${i}`,
      falanteId: `f${i % 3}`,
      inicio,
      fim: inicio + 5.5,
      texto: FRASE,
      palavras: palavras.map((t, k) => ({ t, inicio: inicio + k * 0.2, fim: inicio + k * 0.2 + 0.18 })),
    };
  });
  const falantes = [0, 1, 2].map((i) => ({ id: `f${i}`, nome: `Falante ${i + 1}`, sigla: `F${i + 1}` }));
  return criarDocumento(segmentos, falantes, { modelo, metadados: { processo: '0001234-56.2024.8.26.0100' } });
}

const juridico = documentoGrande('juridico');
const academico = documentoGrande('academico');

async function exportar(doc: Documento, formato: string): Promise<void> {
  const r = await gerarExportacao(doc, formato);
  if (!r.ok) throw new Error(r.mensagem);
}

/** Maior intervalo entre dois disparos de um temporizador de 1 ms enquanto a tarefa roda. */
async function maiorBloqueio(tarefa: () => Promise<void>): Promise<number> {
  let ultimo = performance.now();
  let maior = 0;
  const relogio = setInterval(() => {
    const agora = performance.now();
    maior = Math.max(maior, agora - ultimo);
    ultimo = agora;
  }, 1);
  await tarefa();
  maior = Math.max(maior, performance.now() - ultimo);
  clearInterval(relogio);
  return maior;
}

const bloqueios: number[] = [];
afterAll(() => {
  if (bloqueios.length === 0) return;
  const maior = Math.max(...bloqueios).toFixed(0);
  console.log(`DOCX de ${FALAS} falas: maior trecho sem ceder a vez = ${maior} ms`);
});

const OPCOES = { iterations: 5, warmupIterations: 1, time: 0 };

describe(`exportação de ${FALAS} falas`, () => {
  bench('txt', () => exportar(juridico, 'txt'), OPCOES);
  bench('srt', () => exportar(juridico, 'srt'), OPCOES);
  bench('docx jurídico', async () => {
    bloqueios.push(await maiorBloqueio(() => exportar(juridico, 'docx')));
  }, { ...OPCOES, iterations: 3 });
  bench('docx acadêmico', () => exportar(academico, 'docx'), { ...OPCOES, iterations: 3 });
});
