// Processos auxiliares dos testes: cada um no seu grupo, com a primeira linha lida e parada garantida.
//
// Cada programa roda sob `timeout` (coreutils), num grupo próprio: se o executor dos testes morrer sem
// chegar ao fim, o programa ainda acaba sozinho. `timeout` repassa ao programa os sinais que recebe,
// uma vez só (--foreground), então SIGTERM ao `timeout` é SIGTERM ao programa.
import { spawn, type ChildProcess } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import { createInterface } from 'node:readline';

// Vida máxima de um processo auxiliar; bem acima do tempo de um arquivo de testes.
const VIDA_MAXIMA_S = 300;

export interface Processo {
  readonly nome: string;
  readonly pid: number;
  readonly primeiraLinha: string;
  // Resolve com o código (ou o sinal) quando o processo termina.
  readonly fim: Promise<number | NodeJS.Signals>;
  terminou(): boolean;
  // O código de saída, ou falha se o processo não terminar em `prazoMs`.
  esperarFim(prazoMs: number): Promise<number | NodeJS.Signals>;
  // Sinal ao programa (repassado pelo `timeout`).
  sinalizar(sinal: NodeJS.Signals): void;
  // SIGTERM ao programa, SIGKILL ao grupo depois de `prazoMs` se ainda estiver vivo; sempre espera o fim.
  parar(prazoMs?: number): Promise<void>;
}

const vivos = new Set<ChildProcess>();

function vivo(filho: ChildProcess): boolean {
  return filho.pid !== undefined && filho.exitCode === null && filho.signalCode === null;
}

// Grupo negativo: o `timeout` e tudo o que ficou no grupo dele.
function enviar(filho: ChildProcess, sinal: NodeJS.Signals, grupo: boolean): void {
  if (!vivo(filho)) return;
  try {
    process.kill(grupo ? -filho.pid! : filho.pid!, sinal);
  } catch {
    // Já acabou.
  }
}

function comPrazo<T>(promessa: Promise<T>, prazoMs: number, mensagem: string): Promise<T> {
  let relogio: NodeJS.Timeout | undefined;
  const esgotado = new Promise<never>((_, rejeitar) => {
    relogio = setTimeout(() => rejeitar(new Error(mensagem)), prazoMs);
  });
  return Promise.race([promessa, esgotado]).finally(() => clearTimeout(relogio));
}

// Último recurso se o processo dos testes sair sem passar pelo afterAll.
process.on('exit', () => {
  for (const filho of vivos) enviar(filho, 'SIGKILL', true);
});

export async function iniciarProcesso(opcoes: {
  nome: string;
  programa: string;
  argumentos: readonly string[];
  ambiente?: NodeJS.ProcessEnv;
  registro: string;
  prazoPrimeiraLinhaMs?: number;
}): Promise<Processo> {
  const { nome, programa, argumentos, registro } = opcoes;
  const filho = spawn('timeout', ['--foreground', '--kill-after=5', String(VIDA_MAXIMA_S), programa, ...argumentos], {
    env: opcoes.ambiente ?? process.env,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  vivos.add(filho);
  const fim = new Promise<number | NodeJS.Signals>((resolver) => {
    filho.once('exit', (codigo, sinal) => {
      vivos.delete(filho);
      resolver(codigo ?? sinal ?? -1);
    });
  });
  const erroAoIniciar = new Promise<never>((_, rejeitar) => filho.once('error', rejeitar));

  const saidaRegistro = createWriteStream(registro);
  filho.stderr!.pipe(saidaRegistro);
  const linhas = createInterface({ input: filho.stdout! });
  const primeira = new Promise<string>((resolver, rejeitar) => {
    linhas.once('line', resolver);
    linhas.once('close', () => rejeitar(new Error(`${nome} terminou sem escrever o endereço (veja ${registro})`)));
  });
  // O resto da saída vai para o registro (um tubo cheio travaria o programa); a primeira linha não, porque
  // a do aplicativo leva o token da sessão.
  let linhasLidas = 0;
  linhas.on('line', (linha) => {
    if (linhasLidas++ > 0) saidaRegistro.write(`[saída] ${linha}\n`);
  });

  const parar = async (prazoMs = 5000) => {
    enviar(filho, 'SIGTERM', false);
    const prazo = setTimeout(() => enviar(filho, 'SIGKILL', true), prazoMs);
    await fim;
    clearTimeout(prazo);
  };

  let primeiraLinha: string;
  try {
    primeiraLinha = await comPrazo(
      Promise.race([primeira, erroAoIniciar]),
      opcoes.prazoPrimeiraLinhaMs ?? 20_000,
      `${nome} não escreveu o endereço a tempo (veja ${registro})`,
    );
  } catch (erro) {
    await parar(1000);
    throw erro;
  }

  return {
    nome,
    pid: filho.pid!,
    primeiraLinha,
    fim,
    terminou: () => !vivo(filho),
    esperarFim: (prazoMs) => comPrazo(fim, prazoMs, `${nome} não terminou em ${prazoMs} ms`),
    sinalizar: (sinal) => enviar(filho, sinal, false),
    parar,
  };
}
