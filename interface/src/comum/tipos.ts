// Registros que o núcleo e a interface trocam: documentos, trabalhos e o estado do aplicativo.

export interface Palavra {
  t: string;
  inicio: number;
  fim: number;
  confianca?: number;
}

export interface Segmento {
  id: string;
  falanteId: string;
  inicio: number;
  fim: number;
  texto: string;
  palavras?: Palavra[];
  conferido?: boolean;
}

export interface Falante {
  id: string;
  nome: string;
  sigla?: string;
}

export interface Midia {
  arquivo: string;
  duracaoS: number;
  sha256: string;
}

export type Modelo = 'juridico' | 'academico';

export interface Documento {
  versao: number;
  id: string;
  titulo: string;
  criadoEm: string;
  atualizadoEm: string;
  modelo: string;
  idioma: string;
  midia: Midia;
  metadados: Record<string, string> | null;
  vocabulario: string[] | null;
  falantes: Falante[] | null;
  segmentos: Segmento[] | null;
}

export interface DocumentoAberto {
  documento: Documento;
  audioUrl?: string;
}

export interface ArquivoSelecionado {
  id: string;
  nome: string;
}

export interface NovoTrabalho {
  titulo: string;
  modelo: string;
  metadados: Record<string, string> | null;
  vocabulario: string[] | null;
  separarFalantes: boolean;
  numeroFalantes?: number;
}

export type EstadoTrabalho =
  | 'na_fila'
  | 'preparando'
  | 'enviando'
  | 'processando'
  | 'pronto'
  | 'erro'
  | 'cancelado';

export interface TrabalhoLocal {
  id: string;
  titulo: string;
  estado: EstadoTrabalho;
  progresso: number;
  estimativaS?: number;
  documentoId?: string;
  mensagem?: string;
}

export interface Configuracoes {
  pastaDocumentos: string;
  servidor: string;
  ffmpeg: string;
  ffprobe: string;
}

export interface EstadoApp {
  trabalhos: TrabalhoLocal[] | null;
  configuracoes: Configuracoes;
  desenvolvimento: boolean;
  /** O endereço do serviço vem do arquivo que o administrador escreveu na instalação. */
  servidorAdministrador: boolean;
}

export type FormatoExportacao = 'docx' | 'srt' | 'txt';
