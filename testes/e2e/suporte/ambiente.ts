// O ambiente de um arquivo de testes: gravação, serviço de referência (e, quando pedido, o substituto do motor
// de transcrição atrás dele), verbeta-dev no modo navegador e Chromium.
//
// Tudo fica em build/e2e/<nome>/ (registros dos processos, dados, documentos, exportações), refeito a
// cada execução e mantido depois dela para investigar uma falha. `encerrar` para tudo, mesmo depois
// de uma falha no meio do caminho.
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { gerarGravacao } from './gravacao';
import { iniciarProcesso, type Processo } from './processo';

export const PASTA_BUILD = process.env.VBT_BUILD ?? fileURLToPath(new URL('../../../build', import.meta.url));
export const PASTA_CAPTURAS = join(PASTA_BUILD, 'e2e-capturas');
export const CHROMIUM = '/usr/bin/chromium';

// Nunca baixa navegador: o Chromium do Debian, sem rede de fundo nem perfil herdado. O `launch` do
// Playwright dá a cada navegador um --user-data-dir novo e vazio, apagado ao fechar.
const ARGUMENTOS_CHROMIUM = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // Argumentos a mais para investigar um desempenho, separados por "|" (por exemplo as coletas de lixo do V8:
  // VBT_CHROMIUM_ARGS='--js-flags=--trace-gc-nvp|--no-zygote', com DEBUG=pw:browser para ver a saída).
  ...(process.env.VBT_CHROMIUM_ARGS ? process.env.VBT_CHROMIUM_ARGS.split('|') : []),
];

export interface Pastas {
  raiz: string;
  gravacao: string;
  documentos: string;
  exportacoes: string;
}

export interface Ambiente extends Pastas {
  // Origem do servidor local (http://127.0.0.1:<porta>) e o token da sessão.
  origem: string;
  token: string;
  app: Processo;
  servico: Processo;
  // O substituto do motor de transcrição e a base da API dele, quando o serviço transcreve por ele.
  motor?: Processo;
  urlMotor?: string;
  navegador: Browser;
  contexto: BrowserContext;
  pagina: Page;
  // Exceções não tratadas no script da página.
  errosPagina: string[];
  // Métodos da ponte que a página chamou, na ordem dos pedidos.
  chamadasPonte: string[];
  encerrar(): Promise<void>;
}

export async function iniciarAmbiente(opcoes: {
  nome: string;
  // Respostas dos diálogos, em ordem: lista de caminhos, caminho ou null (cancelado).
  respostasDialogos: (pastas: Pastas) => unknown[];
  // Transcrever pelo motor "openai" (ou `tipoMotor`) apontado para build/motor-substituto, com estes
  // argumentos dele (ex.: ['--forma', 'segmentos']); sem isto, o serviço usa o roteiro de exemplo.
  motor?: readonly string[];
  tipoMotor?: 'openai' | 'deepgram' | 'assemblyai';
  // Outro build (a medição compara dois); padrão: PASTA_BUILD.
  pastaBuild?: string;
  // Tamanho da janela do navegador; padrão 1366×900.
  janela?: { width: number; height: number };
  // Prepara arquivos (um documento grande, por exemplo) antes de o aplicativo subir.
  preparar?: (pastas: Pastas) => Promise<void>;
}): Promise<Ambiente> {
  const build = opcoes.pastaBuild ?? PASTA_BUILD;
  const raiz = join(build, 'e2e', opcoes.nome);
  await rm(raiz, { recursive: true, force: true });
  const pastas: Pastas = {
    raiz,
    // Nome com acento e pontos: o título do trabalho vem dele e ele passa por diálogo, índice e áudio.
    gravacao: join(raiz, 'gravacoes', 'Audiência 12.03.wav'),
    documentos: join(raiz, 'Documentos'),
    exportacoes: join(raiz, 'exportacoes'),
  };
  for (const pasta of ['gravacoes', 'dados', 'Documentos', 'casa', 'servico', 'exportacoes']) {
    await mkdir(join(raiz, pasta), { recursive: true });
  }
  await gerarGravacao(pastas.gravacao);
  await opcoes.preparar?.(pastas);
  const respostas = join(raiz, 'respostas.json');
  await writeFile(respostas, JSON.stringify(opcoes.respostasDialogos(pastas)));

  const iniciados: { parar: () => Promise<void> }[] = [];
  const encerrar = async () => {
    // Em ordem inversa: o aplicativo fecha enquanto a página ainda pode confirmar o fechamento.
    for (const item of iniciados.splice(0).reverse()) {
      try {
        await item.parar();
      } catch {
        // Os outros ainda precisam parar.
      }
    }
  };

  try {
    let motor: Processo | undefined;
    let urlMotor: string | undefined;
    const argumentosMotor: string[] = [];
    const ambienteMotor: NodeJS.ProcessEnv = {};
    if (opcoes.motor) {
      // A chave só existe para este teste; o serviço a recebe pelo ambiente, como em uso real.
      const chave = `chave-e2e-${process.pid}`;
      motor = await iniciarProcesso({
        nome: 'motor-substituto',
        programa: join(build, 'motor-substituto'),
        argumentos: ['--chave', chave, ...opcoes.motor],
        registro: join(raiz, 'motor.log'),
      });
      const processoMotor = motor;
      iniciados.push({ parar: () => processoMotor.parar() });
      urlMotor = motor.primeiraLinha.trim();
      // A API de envio e consulta fica na raiz do servidor (/v2/...), as outras em /v1.
      const tipo = opcoes.tipoMotor ?? 'openai';
      const base = tipo === 'assemblyai' ? new URL(urlMotor).origin : urlMotor;
      argumentosMotor.push('--motor', tipo, '--motor-url', base);
      ambienteMotor.VBT_MOTOR_CHAVE = chave;
    }

    const servico = await iniciarProcesso({
      nome: 'servico-referencia',
      programa: join(build, 'servico-referencia'),
      // Uma consulta em cada estado remoto: com a consulta a cada 3 s, o trabalho fica pronto em segundos.
      argumentos: ['--fila', '1', '--passos', '1', '--pasta', join(raiz, 'servico'), ...argumentosMotor],
      ambiente: { PATH: process.env.PATH, HOME: join(raiz, 'casa'), ...ambienteMotor },
      registro: join(raiz, 'servico.log'),
    });
    iniciados.push({ parar: () => servico.parar() });

    const navegador = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGUMENTOS_CHROMIUM });
    iniciados.push({ parar: () => navegador.close() });

    const app = await iniciarProcesso({
      nome: 'verbeta-dev',
      programa: join(build, 'verbeta-dev'),
      argumentos: ['--navegador', '--respostas-dialogos', respostas],
      ambiente: {
        PATH: process.env.PATH,
        HOME: join(raiz, 'casa'),
        LOCALAPPDATA: join(raiz, 'dados'),
        XDG_DOCUMENTS_DIR: pastas.documentos,
        VBT_SERVIDOR: servico.primeiraLinha.trim(),
      },
      registro: join(raiz, 'verbeta-dev.log'),
    });
    // Com a página aberta, o SIGTERM passa pelo fechamento confirmado; sem ela, o prazo corta.
    iniciados.push({ parar: () => app.parar(15_000) });

    const endereco = new URL(app.primeiraLinha.trim());
    const token = endereco.searchParams.get('t') ?? '';
    const contexto = await navegador.newContext({ viewport: opcoes.janela ?? { width: 1366, height: 900 }, locale: 'pt-BR' });
    const pagina = await contexto.newPage();
    const errosPagina: string[] = [];
    pagina.on('pageerror', (erro) => errosPagina.push(erro.message));
    const chamadasPonte: string[] = [];
    pagina.on('request', (pedido) => {
      const metodo = /\/_ponte\/(\w+)$/.exec(new URL(pedido.url()).pathname)?.[1];
      if (metodo) chamadasPonte.push(metodo);
    });

    // O sinal de pronto libera o fechamento confirmado: os testes só começam depois dele.
    const pronta = pagina.waitForResponse((r) => r.url().endsWith('/_ponte/TelaPronta') && r.ok());
    await pagina.goto(endereco.href);
    await pronta;

    return {
      ...pastas,
      origem: endereco.origin,
      token,
      app,
      servico,
      motor,
      urlMotor,
      navegador,
      contexto,
      pagina,
      errosPagina,
      chamadasPonte,
      encerrar,
    };
  } catch (erro) {
    await encerrar();
    throw new Error(`o ambiente de ${opcoes.nome} não subiu (registros em ${raiz}): ${String(erro)}`);
  }
}
