// Modo navegador: outro servidor do computador recebe o cookie da sessão e não chega à ponte com ele; a aba da
// interface recarregada (F5) continua com a ponte, e uma aba nova precisa do endereço com o token.
import { createHash } from 'node:crypto';
import { createServer, request } from 'node:http';
import type { AddressInfo } from 'node:net';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TelaInicio } from './paginas/inicio';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';

let amb: Ambiente;

beforeAll(async () => {
  // Nenhum diálogo tem resposta: uma chamada que passasse não escolheria nada por conta própria.
  amb = await iniciarAmbiente({ nome: 'sessao-do-navegador', respostasDialogos: () => [] });
});

afterAll(async () => {
  await amb?.encerrar();
});

// Cada método da ponte com argumentos válidos: os que mudam algo mudariam a pasta de dados se passassem.
function chamadas(): [string, unknown[]][] {
  return [
    ['Estado', []],
    ['SelecionarArquivos', []],
    ['ArquivosSoltos', [[amb.gravacao]]],
    ['Iniciar', [['x'], { titulo: 'Levado', modelo: 'juridico', metadados: {}, vocabulario: [], separarFalantes: true }]],
    ['AbrirDocumento', ['']],
    ['AbrirPendente', []],
    ['SalvarDocumento', [{ id: 'd' }]],
    ['ExportarDocumento', ['d', 'txt', 'AA==']],
    ['SalvarConfiguracoes', [{ pastaDocumentos: '/tmp/levada', servidor: '', ffmpeg: '', ffprobe: '' }]],
    ['EscolherPasta', []],
    ['Cancelar', ['x']],
    ['Repetir', ['x']],
    ['TelaPronta', []],
    ['ConfirmarFechamento', []],
  ];
}

// Os métodos que o runtime da página oferece: a tabela acima tem de cobrir todos.
async function metodosDoRuntime(): Promise<string[]> {
  const runtime = await readFile(fileURLToPath(new URL('../../shell/recursos/shell.js', import.meta.url)), 'utf8');
  const lista = /var METODOS = \[([^\]]*)\]/.exec(runtime)?.[1] ?? '';
  return [...lista.matchAll(/'(\w+)'/g)].map((m) => m[1]!);
}

// Um pedido feito direto por outro programa do computador (sem página: sem Origin nem Sec-Fetch-Site); só o status.
function pedir(caminho: string, cabecalhos: Record<string, string>, corpo?: string): Promise<number> {
  return new Promise((pronto, falha) => {
    const pedido = request(`${amb.origem}${caminho}`, { method: corpo === undefined ? 'GET' : 'POST', headers: cabecalhos });
    pedido.on('response', (r) => {
      pronto(r.statusCode ?? 0);
      // Um fluxo de eventos aceito nunca termina.
      pedido.destroy();
    });
    pedido.on('error', falha);
    pedido.end(corpo);
  });
}

// Cada arquivo da pasta com o resumo do conteúdo e a hora da última escrita.
async function foto(pasta: string): Promise<Record<string, string>> {
  const resultado: Record<string, string> = {};
  for (const entrada of await readdir(pasta, { recursive: true, withFileTypes: true })) {
    if (!entrada.isFile()) continue;
    const caminho = join(entrada.parentPath, entrada.name);
    resultado[caminho] = createHash('sha256').update(await readFile(caminho)).digest('hex');
  }
  return resultado;
}

describe('outro servidor local visitado pelo mesmo navegador', () => {
  it('recebe o cookie da sessão, mas com ele nenhum método da ponte responde, nem o fluxo de eventos', async () => {
    const pastas = [join(amb.raiz, 'dados'), amb.documentos];
    const antes = await Promise.all(pastas.map(foto));

    const recebidos: string[] = [];
    const alheio = createServer((req, res) => {
      recebidos.push(req.headers.cookie ?? '');
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><title>outra ferramenta</title>');
    });
    await new Promise<void>((pronto) => alheio.listen(0, '127.0.0.1', pronto));
    const pagina = await amb.contexto.newPage();
    try {
      await pagina.goto(`http://127.0.0.1:${(alheio.address() as AddressInfo).port}/`);
    } finally {
      await pagina.close();
      alheio.close();
    }
    const levado = /(?:^|;\s*)vbt=([^;]*)/.exec(recebidos[0] ?? '')?.[1] ?? '';
    expect(levado).toMatch(/^[0-9a-f]{32}$/);
    expect(levado).not.toBe(amb.token);

    const tabela = chamadas();
    expect(tabela.map(([m]) => m).sort()).toEqual((await metodosDoRuntime()).sort());
    const cookie = { Cookie: `vbt=${levado}`, 'Content-Type': 'application/json' };
    const status: Record<string, number[]> = {};
    for (const [metodo, argumentos] of tabela) {
      const corpo = JSON.stringify(argumentos);
      status[metodo] = [
        await pedir(`/_ponte/${metodo}`, cookie, corpo),
        await pedir(`/_ponte/${metodo}`, { ...cookie, 'X-Verbeta-Token': levado }, corpo),
      ];
    }
    expect(status).toEqual(Object.fromEntries(tabela.map(([m]) => [m, [403, 403]])));
    expect({
      eventos: await pedir('/_eventos', cookie),
      eventosComOCookieComoToken: await pedir(`/_eventos?t=${levado}`, cookie),
      enderecoComOCookieComoToken: await pedir(`/?t=${levado}`, {}),
    }).toEqual({ eventos: 403, eventosComOCookieComoToken: 403, enderecoComOCookieComoToken: 403 });

    // O mesmo cookie com o token passa: as recusas acima vêm só da falta do token.
    expect(await pedir('/_ponte/Estado', { ...cookie, 'X-Verbeta-Token': amb.token }, '[]')).toBe(200);
    expect(await Promise.all(pastas.map(foto))).toEqual(antes);
  });
});

describe('abas do navegador', () => {
  it('a aba da interface recarregada mostra o início de novo e a ponte e os eventos respondem', async () => {
    const { pagina } = amb;
    const respostas: [string, number][] = [];
    const ouvir = (r: { url(): string; status(): number }) => {
      const caminho = new URL(r.url()).pathname;
      if (caminho.startsWith('/_ponte/') || caminho === '/_eventos') respostas.push([caminho, r.status()]);
    };
    pagina.on('response', ouvir);
    try {
      const pronta = pagina.waitForResponse((r) => r.url().endsWith('/_ponte/TelaPronta'));
      const eventos = pagina.waitForResponse((r) => new URL(r.url()).pathname === '/_eventos');
      await pagina.reload();
      expect((await pronta).status()).toBe(200);
      expect((await eventos).status()).toBe(200);
      const tela = new TelaInicio(pagina);
      await tela.esperarTela('Início');
      await tela.areaImportacao.waitFor();
      const chamadaDaPagina = await pagina.evaluate(async () => {
        const ponte = (globalThis as unknown as { verbeta: { estado(): Promise<{ ok: boolean }> } }).verbeta;
        return (await ponte.estado()).ok;
      });
      expect(chamadaDaPagina).toBe(true);
      // O token não volta à barra de endereço.
      expect(new URL(pagina.url()).hash).toBe('');
    } finally {
      pagina.off('response', ouvir);
    }
    expect(respostas.length).toBeGreaterThan(2);
    expect(respostas.filter(([, s]) => s !== 200)).toEqual([]);
  });

  it('uma aba nova sem o endereço com o token não chega à ponte', async () => {
    const aba = await amb.contexto.newPage();
    try {
      const estado = aba.waitForResponse((r) => r.url().endsWith('/_ponte/Estado'));
      await aba.goto(`${amb.origem}/`);
      expect((await estado).status()).toBe(403);
    } finally {
      await aba.close();
    }
  });
});
