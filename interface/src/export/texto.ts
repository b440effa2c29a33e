// Exportação em texto simples: UTF-8 com BOM, uma entrada por fala, linhas terminadas em CR LF.
import type { Documento } from '../comum/tipos';
import { falanteDaFala, selecionarFalas } from './falas';
import { comTempos, type OpcoesExportacao } from './opcoes';
import { sucesso, type Resultado } from './resultado';
import { tempoRelogio } from './tempo';

const BOM = '\uFEFF';
const CRLF = '\r\n';

export function gerarTxt(documento: Documento, opcoes?: OpcoesExportacao): Resultado<Uint8Array> {
  const falas = selecionarFalas(documento, opcoes);
  if (!falas.ok) return falas;
  const tempos = comTempos(opcoes);
  // Cada entrada repete o falante: o texto costuma ser lido em trechos soltos.
  const entradas = falas.valor.map((fala) => {
    const prefixo = tempos ? `[${tempoRelogio(fala.inicio)}] ` : '';
    return `${prefixo}${falanteDaFala(documento, fala).nome}: ${fala.texto}`;
  });
  const corpo = entradas.length > 0 ? entradas.join(CRLF + CRLF) + CRLF : '';
  return sucesso(new TextEncoder().encode(BOM + corpo));
}
