// Histórico de desfazer/refazer limitado a 100 documentos, sobre o passo de documento.
import type { Documento } from '../../comum/tipos';
import { acaoNaoPrevista, type AcaoEdicao, type HistoricoEdicao } from './acaoEdicao';
import { aplicarAcao } from './aplicarAcao';

export const LIMITE_HISTORICO = 100;

export function novoHistorico(documento: Documento): HistoricoEdicao {
  return { presente: documento, passado: [], futuro: [] };
}

export function aplicarNoHistorico(historico: HistoricoEdicao, acao: AcaoEdicao): HistoricoEdicao {
  const { presente, passado, futuro } = historico;
  switch (acao.tipo) {
    case 'desfazer': {
      const anterior = passado[passado.length - 1];
      if (anterior === undefined) return historico;
      return { presente: anterior, passado: passado.slice(0, -1), futuro: [presente, ...futuro] };
    }
    case 'refazer': {
      const [seguinte, ...resto] = futuro;
      if (seguinte === undefined) return historico;
      return { presente: seguinte, passado: [...passado, presente], futuro: resto };
    }
    case 'editarTexto':
    case 'trocarFalante':
    case 'conferir':
    case 'juntar':
    case 'dividir':
    case 'renomearFalante':
    case 'atribuirFalante':
    case 'adicionarFalante':
    case 'juntarFalantes':
    case 'removerFalante':
    case 'substituir': {
      const resultado = aplicarAcao(presente, acao);
      if (resultado === presente) return historico;
      const carimbado = acao.atualizadoEm === undefined ? resultado : { ...resultado, atualizadoEm: acao.atualizadoEm };
      return { presente: carimbado, passado: [...passado.slice(-(LIMITE_HISTORICO - 1)), presente], futuro: [] };
    }
    default:
      return acaoNaoPrevista(acao);
  }
}
