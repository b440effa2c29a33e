// Salvamento automático de um documento: espera 450 ms de pausa, passa pela fila única e relata a situação.
import type { Documento } from '../../comum/tipos';
import type { ResultadoPonte } from '../../frame/ponte';

export const ESPERA_SALVAR_MS = 450;
export const STATUS_SALVO = 'Salvo neste computador';
export const STATUS_SALVANDO = 'Salvando alterações...';
export const STATUS_NAO_SALVO = 'Alterações ainda não salvas';
const FALHA_SALVAR = 'Não foi possível concluir a solicitação.';

export interface Situacao {
  status?: string;
  alerta?: string;
}

export interface DependenciasSalvamento {
  salvarNoNucleo(documento: Documento): Promise<ResultadoPonte<null>>;
  enfileirar<T>(tarefa: () => Promise<T>): Promise<T>;
  relatar(situacao: Situacao): void;
}

export class AutoSalvamento {
  // Comparados por identidade: diferem exatamente quando há mudança ainda não salva.
  private ultimo: Documento;
  private salvo: Documento;
  private ultimoSalvamento: Promise<void> = Promise.resolve();
  private temporizador: ReturnType<typeof setTimeout> | undefined;

  constructor(
    documento: Documento,
    private readonly dep: DependenciasSalvamento,
  ) {
    this.ultimo = documento;
    this.salvo = documento;
  }

  get documentoAtual(): Documento {
    return this.ultimo;
  }

  salvar(documento: Documento): Promise<void> {
    const tarefa = this.dep.enfileirar(async () => {
      let resultado: ResultadoPonte<null>;
      try {
        resultado = await this.dep.salvarNoNucleo(documento);
      } catch {
        resultado = { ok: false };
      }
      if (!resultado.ok) {
        const mensagem = resultado.mensagem || FALHA_SALVAR;
        this.dep.relatar({ alerta: mensagem, status: STATUS_NAO_SALVO });
        throw new Error(mensagem);
      }
      this.salvo = documento;
      // Salvar uma versão antiga não diz nada sobre a mais nova, que continua "Salvando alterações...".
      if (documento === this.ultimo) this.dep.relatar({ status: STATUS_SALVO, alerta: '' });
    });
    this.ultimoSalvamento = tarefa;
    return tarefa;
  }

  alterar(documento: Documento): void {
    this.ultimo = documento;
    this.dep.relatar({ status: STATUS_SALVANDO });
    this.cancelarEspera();
    this.temporizador = setTimeout(() => {
      this.temporizador = undefined;
      // A falha já aparece no alerta; a próxima mudança ou o botão de repetir tentam de novo.
      this.salvar(documento).catch(() => {});
    }, ESPERA_SALVAR_MS);
  }

  cancelarEspera(): void {
    if (this.temporizador !== undefined) clearTimeout(this.temporizador);
    this.temporizador = undefined;
  }

  // Salva já o que falta, sem esperar o temporizador. Espera primeiro o que já está na fila e
  // salva de novo a versão mais nova se ela mudou ou se o último salvamento falhou: assim a fila
  // termina num salvamento bem-sucedido e o fechamento do aplicativo pode seguir.
  async descarregar(): Promise<void> {
    this.cancelarEspera();
    for (;;) {
      const ultimo = this.ultimoSalvamento;
      let falhou = false;
      await ultimo.catch(() => {
        falhou = true;
      });
      if (ultimo !== this.ultimoSalvamento) continue;
      if (this.ultimo === this.salvo && !falhou) return;
      await this.salvar(this.ultimo);
    }
  }
}
