// Entrada do módulo: escolha do formato, mensagens de erro e a fila que ordena as exportações DOCX.
import { describe, expect, it } from 'vitest';
import { criarDocumento, fala } from './documentoTeste';
import { exportarNoNavegador, gerarExportacao } from './exportar';

const DOC = criarDocumento([fala('s1', 'f1', 0, 1, 'Olá')], [{ id: 'f1', nome: 'Ana' }]);

describe('gerarExportacao', () => {
  it('encodes subtitles as UTF-8 without byte-order mark', async () => {
    const r = await gerarExportacao({ ...DOC, segmentos: [fala('s1', 'f1', 0, 1, 'ação')] }, 'srt');
    expect(r.ok && [...r.valor]).toEqual([...new TextEncoder().encode('1\r\n00:00:00,000 --> 00:00:01,000\r\nAna: ação\r\n\r\n')]);
  });

  it('passes options to the writers', async () => {
    const r = await gerarExportacao(DOC, 'txt', { incluirTempos: false });
    expect(r.ok && new TextDecoder().decode(r.valor)).toBe('Ana: Olá\r\n');
  });

  it.each(['pdf', 'DOCX', ''])('rejects the format %j', async (formato) => {
    expect(await gerarExportacao(DOC, formato)).toEqual({
      ok: false,
      mensagem: `Formato de exportação não suportado: ${formato}.`,
    });
  });
});

describe('exportarNoNavegador', () => {
  it('rejects with the user-facing message', async () => {
    await expect(exportarNoNavegador(DOC, 'odt')).rejects.toThrow('Formato de exportação não suportado: odt.');
    await expect(exportarNoNavegador(criarDocumento([fala('r', 'f1', 2, 1, '')]), 'srt')).rejects.toThrow(
      'Intervalo inválido na fala r.',
    );
  });

  it('completes DOCX exports in call order, a failure not blocking the next', async () => {
    const longo = criarDocumento(
      Array.from({ length: 3000 }, (_, i) => fala(`s${i}`, 'f1', i, i + 1, `fala ${i}`)),
      [{ id: 'f1', nome: 'Ana' }],
    );
    const ordem: string[] = [];
    const marcar = (nome: string) => (v: unknown) => {
      ordem.push(nome);
      return v;
    };
    const pedidos = [
      exportarNoNavegador(longo, 'docx').then(marcar('longo')),
      exportarNoNavegador(criarDocumento([fala('ruim', 'f1', -1, 1, '')]), 'docx').catch((e: Error) => {
        ordem.push(e.message);
      }),
      exportarNoNavegador(DOC, 'docx').then(marcar('curto')),
    ];
    const [a, , c] = await Promise.all(pedidos);
    expect(ordem).toEqual(['longo', 'Intervalo inválido na fala ruim.', 'curto']);
    expect([a, c].every((b) => b instanceof Uint8Array && b[0] === 0x50 && b[1] === 0x4b)).toBe(true);
  });
});
