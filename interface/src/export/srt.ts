// Exportação em legendas SRT: cada fala vira legendas de até duas linhas de 42 caracteres.
import type { Documento } from '../comum/tipos';
import { acrescentarPecas, agruparTrechos, montarLinhas, textoDaLinha, type Peca } from './cortes';
import { falanteDaFala, selecionarFalas } from './falas';
import type { OpcoesExportacao } from './opcoes';
import { falha, sucesso, type Resultado } from './resultado';
import { tempoSrt } from './tempo';
import { palavrasAlinhadas, temVazio, temposDosTrechos } from './tempoLegenda';

const CRLF = '\r\n';
const ESPACOS = /\s+/;

export function gerarSrt(documento: Documento, opcoes?: OpcoesExportacao): Resultado<string> {
  const falas = selecionarFalas(documento, opcoes);
  if (!falas.ok) return falas;
  const blocos: string[] = [];
  let contador = 1;
  let anterior: string | undefined;
  for (const fala of falas.valor) {
    const texto = fala.texto.trim();
    if (texto === '') continue;
    const palavras = texto.split(ESPACOS);
    const pecas: Peca[] = [];
    // O rótulo só aparece quando o falante muda, para não repetir o nome a cada legenda.
    if (fala.falanteId !== anterior) {
      for (const parte of `${falanteDaFala(documento, fala).nome}:`.trim().split(ESPACOS)) acrescentarPecas(pecas, parte);
    }
    for (let m = 0; m < palavras.length; m++) acrescentarPecas(pecas, palavras[m]!, m);
    const trechos = agruparTrechos(montarLinhas(pecas));
    const tempos = temposDosTrechos(trechos, fala, palavras.length, palavrasAlinhadas(fala, palavras));
    if (temVazio(tempos)) return falha(`Duração insuficiente para a legenda na fala ${fala.id}.`);
    // Um texto plano por fala (join achata): concatenações soltas mantêm milhares de nós vivos até o fim.
    const partes: string[] = [];
    for (let k = 0; k < trechos.length; k++) {
      partes.push(String(contador), CRLF, tempoSrt(tempos[k]!.inicio), ' --> ', tempoSrt(tempos[k]!.fim), CRLF);
      for (const linha of trechos[k]!) partes.push(textoDaLinha(linha), CRLF);
      partes.push(CRLF);
      contador++;
    }
    blocos.push(partes.join(''));
    anterior = fala.falanteId;
  }
  return sucesso(blocos.join(''));
}
