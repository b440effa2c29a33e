// Substituto mínimo da ponte falsa de testes até o quadro chegar a main.
import type { Ponte, ResultadoPonte } from './ponte';

type Resposta = ResultadoPonte<unknown> | ((...argumentos: never[]) => ResultadoPonte<unknown> | Promise<ResultadoPonte<unknown>>);
export type RespostasFalsas = { [N in keyof Ponte]?: Resposta };

export function criarPonteFalsa(respostas: RespostasFalsas = {}): Ponte & { chamadas: { operacao: string; argumentos: unknown[] }[] } {
  const chamadas: { operacao: string; argumentos: unknown[] }[] = [];
  const operacao =
    (nome: keyof Ponte) =>
    async (...argumentos: unknown[]) => {
      chamadas.push({ operacao: nome, argumentos });
      const resposta = respostas[nome];
      if (resposta === undefined) return { ok: true, valor: null };
      return typeof resposta === 'function' ? await (resposta as (...a: unknown[]) => unknown)(...argumentos) : resposta;
    };
  return {
    abrirDocumento: operacao('abrirDocumento'),
    salvarDocumento: operacao('salvarDocumento'),
    exportarDocumento: operacao('exportarDocumento'),
    chamadas,
  } as Ponte & { chamadas: { operacao: string; argumentos: unknown[] }[] };
}
