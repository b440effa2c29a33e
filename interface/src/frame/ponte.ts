// Substituto mínimo do cliente da ponte até o quadro chegar a main.
import type { Documento, DocumentoAberto, FormatoExportacao } from '../comum/tipos';

export interface ResultadoPonte<T> {
  ok: boolean;
  valor?: T;
  mensagem?: string;
}

export interface Ponte {
  abrirDocumento(id?: string): Promise<ResultadoPonte<DocumentoAberto | null>>;
  salvarDocumento(documento: Documento): Promise<ResultadoPonte<null>>;
  exportarDocumento(id: string, formato: FormatoExportacao, base64: string): Promise<ResultadoPonte<string>>;
}

export function obterPonte(): Ponte | undefined {
  return (globalThis as { verbeta?: Ponte }).verbeta;
}
