// Valores do formulário de novo trabalho, seus campos por modelo e o envio como NovoTrabalho.
import type { ArquivoSelecionado, Modelo, NovoTrabalho } from '../comum/tipos';

export interface FormularioTrabalho {
  titulo: string;
  modelo: Modelo;
  /** Só as chaves digitadas desde a última escolha do modelo, mesmo se esvaziadas. */
  metadados: Readonly<Record<string, string>>;
  vocabulario: readonly string[];
  separarFalantes: boolean;
  numeroFalantes?: number;
}

export const formularioPadrao: FormularioTrabalho = {
  titulo: '',
  modelo: 'juridico',
  metadados: {},
  vocabulario: [],
  separarFalantes: true,
};

export interface CampoMetadado {
  chave: string;
  rotulo: string;
  tipo: 'text' | 'date';
}

export function camposDoModelo(modelo: Modelo): readonly CampoMetadado[] {
  switch (modelo) {
    case 'juridico':
      return [
        { chave: 'processo', rotulo: 'Número do processo', tipo: 'text' },
        { chave: 'juizo', rotulo: 'Juízo', tipo: 'text' },
        { chave: 'natureza', rotulo: 'Natureza', tipo: 'text' },
        { chave: 'dataAudiencia', rotulo: 'Data da audiência', tipo: 'date' },
      ];
    case 'academico':
      return [
        { chave: 'pesquisa', rotulo: 'Pesquisa', tipo: 'text' },
        { chave: 'entrevistaCodigo', rotulo: 'Código da entrevista', tipo: 'text' },
        { chave: 'dataEntrevista', rotulo: 'Data da entrevista', tipo: 'date' },
      ];
    default: {
      const inesperado: never = modelo;
      void inesperado;
      return [];
    }
  }
}

export function escolherModelo(f: FormularioTrabalho, modelo: Modelo): FormularioTrabalho {
  return { ...f, modelo, metadados: {} };
}

export function editarMetadado(f: FormularioTrabalho, chave: string, valor: string): FormularioTrabalho {
  return { ...f, metadados: { ...f.metadados, [chave]: valor } };
}

/** Campo numérico vazio (ou sem número) retira a quantidade de falantes. */
export function definirNumeroFalantes(f: FormularioTrabalho, numero: number): FormularioTrabalho {
  const { numeroFalantes: _, ...resto } = f;
  return Number.isFinite(numero) ? { ...resto, numeroFalantes: numero } : resto;
}

/** Título sugerido: o nome do único arquivo sem a última extensão, ou um título coletivo. */
export function tituloDaSelecao(arquivos: readonly ArquivoSelecionado[]): string {
  const [unico] = arquivos;
  if (arquivos.length !== 1 || !unico) return 'Transcrição de arquivos';
  return unico.nome.replace(/\.[^.]+$/, '');
}

export function paraNovoTrabalho(f: FormularioTrabalho): NovoTrabalho {
  const novo: NovoTrabalho = {
    titulo: f.titulo,
    modelo: f.modelo,
    metadados: { ...f.metadados },
    vocabulario: [],
    separarFalantes: f.separarFalantes,
  };
  if (f.numeroFalantes !== undefined) novo.numeroFalantes = f.numeroFalantes;
  return novo;
}
