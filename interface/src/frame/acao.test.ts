// Executor de ações: mensagens, ocupado, conclusão e renovação do estado em cada desfecho.
import { describe, expect, it } from 'vitest';
import type { EstadoApp } from '../comum/tipos';
import { FALHA_INESPERADA, executarAcao } from './acao';
import { FALHA_GENERICA, type ResultadoPonte } from './ponte';
import { criarPonteFalsa, estadoFalso } from './ponteFalsa';

function alvoGravado(estadoRenovado: ResultadoPonte<EstadoApp> = { ok: true, valor: estadoFalso({ desenvolvimento: true }) }) {
  const log: string[] = [];
  const ponte = criarPonteFalsa({ estado: estadoRenovado });
  return {
    log,
    ponte,
    alvo: {
      ponte,
      definirOcupado: (o: boolean) => log.push(`ocupado=${o}`),
      definirAlerta: (t: string) => log.push(`alerta=${t}`),
      definirSucesso: (t: string) => log.push(`sucesso=${t}`),
      definirEstado: (e: EstadoApp) => log.push(`estado dev=${e.desenvolvimento}`),
    },
  };
}

describe('executarAcao', () => {
  it('sucesso: limpa as mensagens, conclui com o valor e renova o estado', async () => {
    const { log, alvo } = alvoGravado();
    await executarAcao(alvo, async () => ({ ok: true, valor: '/pasta' }), (v) => log.push(`concluir=${v}`));
    expect(log).toEqual(['ocupado=true', 'alerta=', 'sucesso=', 'concluir=/pasta', 'estado dev=true', 'ocupado=false']);
  });

  it('renovação que falha não muda o estado', async () => {
    const { log, alvo } = alvoGravado({ ok: false, mensagem: 'O aplicativo ainda está iniciando.' });
    await executarAcao(alvo, async () => ({ ok: true, valor: null }));
    expect(log).toEqual(['ocupado=true', 'alerta=', 'sucesso=', 'ocupado=false']);
  });

  it.each([
    ['falha do núcleo', async () => ({ ok: false, mensagem: 'Selecione de 1 a 200 arquivos.' }), 'Selecione de 1 a 200 arquivos.'],
    ['falha sem texto', async () => ({ ok: false }), FALHA_GENERICA],
    [
      'exceção inesperada',
      async () => {
        throw new Error('bug');
      },
      FALHA_INESPERADA,
    ],
  ])('%s vira alerta, sem conclusão nem renovação', async (_caso, acao, alerta) => {
    const { log, alvo, ponte } = alvoGravado();
    await executarAcao(alvo, acao as () => Promise<ResultadoPonte<null>>, () => log.push('concluir'));
    expect(log).toEqual(['ocupado=true', 'alerta=', 'sucesso=', `alerta=${alerta}`, 'ocupado=false']);
    expect(ponte.chamadasDe('estado')).toHaveLength(0);
  });

  it('exceção na conclusão também vira o alerta inesperado e libera o ocupado', async () => {
    const { log, alvo } = alvoGravado();
    await executarAcao(alvo, async () => ({ ok: true, valor: 1 }), () => {
      throw new Error('bug');
    });
    expect(log.slice(-2)).toEqual([`alerta=${FALHA_INESPERADA}`, 'ocupado=false']);
  });
});
