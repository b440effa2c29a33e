// Conteúdo do DOCX de cada modelo (termo de degravação ou transcrição de entrevista), sem formatação.
import type { Documento, Falante } from '../comum/tipos';
import { tempoRelogio } from './tempo';
import { dataBrasileira, valorOuPadrao } from './valores';

export type Par = readonly [rotulo: string, valor: string];

export const AVISO_GRAVACAO =
  'Degravação feita a partir da gravação. Em caso de divergência, prevalece a gravação.';

export const CONVENCOES: readonly Par[] = [
  ['[inaudível hh:mm:ss]', 'Trecho inaudível com indicação do tempo.'],
  ['(...)', 'pausa'],
  ['[sobreposição]', 'Falas simultâneas.'],
];

export type Complemento =
  | { tipo: 'aviso'; texto: string }
  | { tipo: 'convencoes'; linhas: readonly Par[] };

export interface Modelo {
  juridico: boolean;
  titulo: string;
  metadados: Par[];
  /** Uma linha por parágrafo do cabeçalho de cada página. */
  cabecalho: string[];
  complemento: Complemento;
  numerarLinhas: boolean;
}

/** "juridico" dá o termo de degravação; qualquer outro valor, a entrevista acadêmica. */
export function modeloDoDocumento(documento: Documento): Modelo {
  const dados = documento.metadados ?? {};
  const duracao = tempoRelogio(documento.midia.duracaoS);
  if (documento.modelo === 'juridico') {
    const processo = valorOuPadrao(dados['processo']);
    return {
      juridico: true,
      titulo: 'TERMO DE DEGRAVAÇÃO',
      metadados: [
        ['Processo', processo],
        ['Juízo', valorOuPadrao(dados['juizo'])],
        ['Natureza', valorOuPadrao(dados['natureza'])],
        ['Data da audiência', dataBrasileira(dados['dataAudiencia'])],
        ['Arquivo de mídia', documento.midia.arquivo],
        ['Duração', duracao],
        ['SHA-256', documento.midia.sha256],
      ],
      cabecalho: [`Processo: ${processo}`],
      complemento: { tipo: 'aviso', texto: AVISO_GRAVACAO },
      numerarLinhas: false,
    };
  }
  const pesquisa = valorOuPadrao(dados['pesquisa']);
  const codigo = valorOuPadrao(dados['entrevistaCodigo']);
  const data = dataBrasileira(dados['dataEntrevista']);
  return {
    juridico: false,
    titulo: 'TRANSCRIÇÃO DE ENTREVISTA',
    metadados: [
      ['Pesquisa', pesquisa],
      ['Código da entrevista', codigo],
      ['Data', data],
      ['Duração', duracao],
    ],
    cabecalho: [`Pesquisa: ${pesquisa}`, `Código da entrevista: ${codigo}`, `Data: ${data} | Duração: ${duracao}`],
    complemento: { tipo: 'convencoes', linhas: CONVENCOES },
    numerarLinhas: true,
  };
}

/** No termo, o nome em maiúsculas; na entrevista, a sigla quando houver (anonimiza o entrevistado). */
export function rotuloFalante(falante: Falante, juridico: boolean): string {
  if (juridico) return falante.nome.toLocaleUpperCase('pt-BR');
  const sigla = (falante.sigla ?? '').trim();
  return sigla !== '' ? sigla : falante.nome;
}
