// Fluxo de fechamento: pedido duplo, falha ao salvar, confirmação sem resposta e nova tentativa.
import { describe, expect, it } from 'vitest';
import { FALHA_AO_FECHAR, SALVANDO_ANTES_DE_FECHAR, criarFechamento } from './fechamento';
import { criarPonteFalsa } from './ponteFalsa';

function montar(descarregar: () => Promise<void>, confirmar = { ok: true }) {
  const log: string[] = [];
  const ponte = criarPonteFalsa({ confirmarFechamento: confirmar });
  const fechar = criarFechamento({
    ponte,
    descarregarTudo: descarregar,
    definirFechando: (f) => log.push(`fechando=${f}`),
    definirSucesso: (t) => log.push(`sucesso=${t}`),
    definirAlerta: (t) => log.push(`alerta=${t}`),
  });
  return { log, ponte, fechar };
}

describe('criarFechamento', () => {
  it('dois pedidos seguidos fazem uma só descarga e uma só confirmação', async () => {
    let descargas = 0;
    const { log, ponte, fechar } = montar(async () => {
      descargas += 1;
    });
    await Promise.all([fechar(), fechar()]);
    expect(descargas).toBe(1);
    expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(1);
    expect(log).toEqual(['fechando=true', `sucesso=${SALVANDO_ANTES_DE_FECHAR}`]);
  });

  it('descarga que falha não confirma, reabre o quadro e permite tentar de novo', async () => {
    let falhar = true;
    const { log, ponte, fechar } = montar(async () => {
      if (falhar) throw new Error('disco cheio');
    });
    await fechar();
    expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(0);
    expect(log).toEqual([
      'fechando=true',
      `sucesso=${SALVANDO_ANTES_DE_FECHAR}`,
      'fechando=false',
      'sucesso=',
      `alerta=${FALHA_AO_FECHAR}`,
    ]);
    falhar = false;
    await fechar();
    expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(1);
  });

  it('confirmação sem resposta depois de tudo salvo reabre o quadro sem acusar falha ao salvar', async () => {
    const { log, ponte, fechar } = montar(async () => undefined, { ok: false });
    await fechar();
    expect(log).toEqual(['fechando=true', `sucesso=${SALVANDO_ANTES_DE_FECHAR}`, 'fechando=false', 'sucesso=']);
    await fechar();
    expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(2);
  });
});
