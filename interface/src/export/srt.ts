// Exportação em legendas SRT: cada fala vira legendas de até duas linhas de 42 caracteres.
import type { Documento } from '../comum/tipos';
import { agruparTrechos, montarLinhas, partirPalavra, textoDaLinha, type Peca } from './cortes';
import { falanteDaFala, selecionarFalas } from './falas';
import type { OpcoesExportacao } from './opcoes';
import { falha, sucesso, type Resultado } from './resultado';
import { tempoSrt } from './tempo';
import { palavrasAlinhadas, temVazio, temposDosTrechos } from './tempoLegenda';

const CRLF = '\r\n';
const ESPACOS = /\s+/u;

export function gerarSrt(documento: Documento, opcoes?: OpcoesExportacao): Resultado<string> {
  const falas = selecionarFalas(documento, opcoes);
  if (!falas.ok) return falas;
  const partes: string[] = [];
  let contador = 1;
  let anterior: string | undefined;
  for (const fala of falas.valor) {
    const texto = fala.texto.trim();
    if (texto === '') continue;
    const palavras = texto.split(ESPACOS);
    // O rótulo só aparece quando o falante muda, para não repetir o nome a cada legenda.
    const rotulo: Peca[] =
      fala.falanteId === anterior
        ? []
        : `${falanteDaFala(documento, fala).nome}:`
            .trim()
            .split(ESPACOS)
            .flatMap((parte) => partirPalavra(parte));
    const pecas = rotulo.concat(palavras.flatMap((palavra, m) => partirPalavra(palavra, m)));
    const trechos = agruparTrechos(montarLinhas(pecas));
    const tempos = temposDosTrechos(trechos, fala, palavras.length, palavrasAlinhadas(fala, palavras));
    if (temVazio(tempos)) return falha(`Duração insuficiente para a legenda na fala ${fala.id}.`);
    trechos.forEach((trecho, k) => {
      const { inicio, fim } = tempos[k]!;
      const linhas = trecho.map((linha) => textoDaLinha(linha) + CRLF).join('');
      partes.push(`${contador}${CRLF}${tempoSrt(inicio)} --> ${tempoSrt(fim)}${CRLF}${linhas}${CRLF}`);
      contador++;
    });
    anterior = fala.falanteId;
  }
  return sucesso(partes.join(''));
}
