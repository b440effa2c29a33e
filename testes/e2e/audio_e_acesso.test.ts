// O endpoint de áudio visto pela página e a recusa de pedidos sem o cookie da sessão.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Response } from 'playwright-core';
import { transcreverEAbrir } from './paginas/fluxos';
import type { TelaDocumento } from './paginas/documento';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { DURACAO_GRAVACAO_S } from './suporte/gravacao';

// Cabeçalho WAV de 44 bytes e 44,1 kHz estéreo em 16 bits: 176.400 bytes por segundo.
const BYTES_POR_SEGUNDO = 176_400;
const UM_MIB = 1024 * 1024;

let amb: Ambiente;
let documento: TelaDocumento;
const respostasAudio: Response[] = [];

beforeAll(async () => {
  amb = await iniciarAmbiente({ nome: 'audio-e-acesso', respostasDialogos: (p) => [[p.gravacao]] });
  amb.pagina.on('response', (r) => {
    if (new URL(r.url()).pathname.startsWith('/audio/')) respostasAudio.push(r);
  });
  documento = await transcreverEAbrir(amb.pagina);
});

afterAll(async () => {
  await amb?.encerrar();
});

function inicioDoIntervalo(r: Response): number {
  const faixa = /^bytes=(\d+)-/.exec(r.request().headers()['range'] ?? '');
  return faixa ? Number(faixa[1]) : -1;
}

describe('áudio do documento', () => {
  it('o elemento de áudio carrega a gravação e, depois de um salto, continua tocando', async () => {
    const audio = await documento.audio.elementHandle();
    await amb.pagina.waitForFunction((a) => (a as HTMLAudioElement).duration > 0, audio);
    expect(await audio!.evaluate((a) => (a as HTMLAudioElement).duration)).toBeCloseTo(DURACAO_GRAVACAO_S, 1);

    // A terceira fala começa em 10 s, além do primeiro MiB que uma resposta de intervalo entrega.
    await documento.ouvirFala(3);
    await amb.pagina.waitForFunction((a) => {
      const el = a as HTMLAudioElement;
      return !el.paused && el.currentTime > 10.5;
    }, audio);

    const intervalos = respostasAudio.filter((r) => r.status() === 206);
    expect(intervalos.length).toBeGreaterThan(0);
    // O trecho do salto veio de uma resposta de intervalo (o player pode tê-lo pedido antes, ao carregar adiante).
    const posicaoDoSalto = 44 + 10 * BYTES_POR_SEGUNDO;
    expect(posicaoDoSalto).toBeGreaterThan(UM_MIB);
    expect(
      intervalos.some((r) => inicioDoIntervalo(r) <= posicaoDoSalto && posicaoDoSalto < inicioDoIntervalo(r) + UM_MIB),
    ).toBe(true);
    expect(amb.errosPagina).toEqual([]);
  });
});

describe('acesso ao servidor local', () => {
  it('o cookie da sessão não fica ao alcance dos scripts da página e não é o token', async () => {
    const cookies = await amb.contexto.cookies(amb.origem);
    expect(cookies).toEqual([
      expect.objectContaining({ name: 'vbt', value: expect.stringMatching(/^[0-9a-f]{32}$/), httpOnly: true, sameSite: 'Strict' }),
    ]);
    expect(cookies[0]?.value).not.toBe(amb.token);
    expect(await amb.pagina.evaluate(() => document.cookie)).toBe('');
  });

  it('sem o cookie da sessão, a página, a ponte, os eventos e o áudio respondem 403', async () => {
    const audioUrl = await documento.audio.getAttribute('src');
    const pedidos: { metodo: 'GET' | 'POST'; caminho: string; corpoJson?: unknown }[] = [
      { metodo: 'GET', caminho: '/' },
      { metodo: 'GET', caminho: '/_shell.js' },
      { metodo: 'POST', caminho: '/_ponte/Estado', corpoJson: [] },
      { metodo: 'POST', caminho: '/_ponte/AbrirDocumento', corpoJson: [''] },
      { metodo: 'GET', caminho: '/_eventos' },
      { metodo: 'GET', caminho: audioUrl ?? '/audio/x' },
      { metodo: 'GET', caminho: '/?t=0123456789abcdef0123456789abcdef' },
    ];

    const estranho = await amb.navegador.newContext();
    try {
      const pagina = await estranho.newPage();
      // Um 403 sem corpo vira a página de erro do próprio Chromium: a navegação falha, a resposta fica.
      const respostaDaPagina = pagina.waitForResponse(`${amb.origem}/`);
      await pagina.goto(`${amb.origem}/`).catch(() => null);
      expect((await respostaDaPagina).status()).toBe(403);
      for (const p of pedidos) {
        const resposta = await estranho.request.fetch(`${amb.origem}${p.caminho}`, {
          method: p.metodo,
          data: p.corpoJson,
          maxRedirects: 0,
        });
        expect({ ...p, status: resposta.status() }).toEqual({ ...p, status: 403 });
      }
      expect(await estranho.cookies()).toEqual([]);
    } finally {
      await estranho.close();
    }

    // Os mesmos pedidos, com o cookie da página (e o token que a página leva à ponte), passam: a recusa vem só
    // da falta dele.
    const ponte = await amb.contexto.request.post(`${amb.origem}/_ponte/Estado`, {
      data: [],
      headers: { 'X-Verbeta-Token': amb.token },
    });
    expect(ponte.status()).toBe(200);
    expect((await amb.contexto.request.get(`${amb.origem}${audioUrl}`)).status()).toBe(206);
  });

  it('uma página de outra porta do computador não muda as configurações, embora o navegador mande o cookie', async () => {
    const pastaAntes = await pastaDosDocumentos();
    // Um servidor qualquer do computador, visitado pelo mesmo navegador (o cookie não distingue portas).
    const alheio = createServer((_, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><title>outra porta</title>');
    });
    await new Promise<void>((pronto) => alheio.listen(0, '127.0.0.1', pronto));
    const pagina = await amb.contexto.newPage();
    try {
      const statusPonte: number[] = [];
      pagina.on('response', (r) => {
        if (r.url().includes('/_ponte/')) statusPonte.push(r.status());
      });
      await pagina.goto(`http://127.0.0.1:${(alheio.address() as AddressInfo).port}/`);
      const tentativas = await pagina.evaluate(
        async ({ origem, token }) => {
          const corpo = JSON.stringify([{ pastaDocumentos: '/tmp/levada', servidor: '', ffmpeg: '', ffprobe: '' }]);
          const url = `${origem}/_ponte/SalvarConfiguracoes`;
          // Sem CORS o pedido vai com o cookie (a resposta fica opaca); com o token, o navegador pergunta antes.
          const semCors = await fetch(url, { method: 'POST', mode: 'no-cors', credentials: 'include', body: corpo }).then(
            (r) => r.type,
            () => 'falhou',
          );
          const comToken = await fetch(url, {
            method: 'POST',
            credentials: 'include',
            headers: { 'X-Verbeta-Token': token },
            body: corpo,
          }).then(
            (r) => String(r.status),
            () => 'bloqueado',
          );
          return { semCors, comToken };
        },
        { origem: amb.origem, token: amb.token },
      );
      expect(tentativas).toEqual({ semCors: 'opaque', comToken: 'bloqueado' });
      expect(statusPonte.length).toBeGreaterThan(0);
      expect(statusPonte.every((s) => s === 403)).toBe(true);
    } finally {
      await pagina.close();
      alheio.close();
    }
    expect(await pastaDosDocumentos()).toBe(pastaAntes);
  });
});

async function pastaDosDocumentos(): Promise<string> {
  const r = await amb.contexto.request.post(`${amb.origem}/_ponte/Estado`, {
    data: [],
    headers: { 'X-Verbeta-Token': amb.token },
  });
  const corpo = (await r.json()) as { valor: { configuracoes: { pastaDocumentos: string } } };
  return corpo.valor.configuracoes.pastaDocumentos;
}
