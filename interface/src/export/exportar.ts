// Entrada do módulo de exportação (carregado sob demanda pelo painel): escolhe o formato e devolve os bytes.
import type { Documento } from '../comum/tipos';
import { gerarDocx } from './docx';
import type { OpcoesExportacao } from './opcoes';
import { falha, sucesso, type Resultado } from './resultado';
import { gerarSrt } from './srt';
import { gerarTxt } from './texto';

export async function gerarExportacao(
  documento: Documento,
  formato: string,
  opcoes?: OpcoesExportacao,
): Promise<Resultado<Uint8Array>> {
  switch (formato) {
    case 'srt': {
      const srt = gerarSrt(documento, opcoes);
      return srt.ok ? sucesso(new TextEncoder().encode(srt.valor)) : srt;
    }
    case 'txt':
      return gerarTxt(documento, opcoes);
    case 'docx':
      return gerarDocx(documento, opcoes);
    default:
      return falha(`Formato de exportação não suportado: ${String(formato)}.`);
  }
}

async function emBytes(documento: Documento, formato: string): Promise<Uint8Array> {
  const resultado = await gerarExportacao(documento, formato);
  if (!resultado.ok) throw new Error(resultado.mensagem);
  return resultado.valor;
}

/** Fim da última exportação DOCX pedida; as seguintes esperam por ele, com ou sem sucesso. */
let filaDocx: Promise<unknown> = Promise.resolve();

/** Bytes do arquivo no formato pedido; rejeita com a mensagem a mostrar ao usuário. */
export function exportarNoNavegador(documento: Documento, formato: string): Promise<Uint8Array> {
  if (formato !== 'docx') return emBytes(documento, formato);
  // O DOCX cede a vez durante a montagem; a fila impede que dois se intercalem e garante a ordem dos pedidos.
  const vez = filaDocx.then(() => emBytes(documento, formato));
  filaDocx = vez.catch(() => undefined);
  return vez;
}
