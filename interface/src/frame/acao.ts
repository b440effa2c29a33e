// Executor das ações que chamam o núcleo: ocupado, limpeza das mensagens, conclusão e estado renovado.
import type { EstadoApp } from '../comum/tipos';
import { FALHA_GENERICA, type Ponte, type ResultadoPonte } from './ponte';

export const FALHA_INESPERADA = 'Não foi possível concluir. Feche e abra o aplicativo para tentar novamente.';

export interface AlvoAcao {
  ponte: Pick<Ponte, 'estado'>;
  definirOcupado(ocupado: boolean): void;
  definirAlerta(texto: string): void;
  definirSucesso(texto: string): void;
  definirEstado(estado: EstadoApp): void;
}

export type ExecutarAcao = <T>(
  acao: () => Promise<ResultadoPonte<T>>,
  concluir?: (valor: T | undefined) => void,
) => Promise<void>;

export async function executarAcao<T>(
  alvo: AlvoAcao,
  acao: () => Promise<ResultadoPonte<T>>,
  concluir?: (valor: T | undefined) => void,
): Promise<void> {
  alvo.definirOcupado(true);
  alvo.definirAlerta('');
  alvo.definirSucesso('');
  try {
    const resultado = await acao();
    if (resultado.ok) {
      concluir?.(resultado.valor);
      const atual = await alvo.ponte.estado();
      // Uma renovação que falha não muda nada: o núcleo ainda empurra o próximo estado.
      if (atual.ok && atual.valor) alvo.definirEstado(atual.valor);
    } else {
      // Falha sem texto não pode passar por sucesso silencioso.
      alvo.definirAlerta(resultado.mensagem || FALHA_GENERICA);
    }
  } catch {
    alvo.definirAlerta(FALHA_INESPERADA);
  } finally {
    alvo.definirOcupado(false);
  }
}
