// Exportação em texto simples: bytes exatos, BOM, CR LF e o texto como está gravado.
import { describe, expect, it } from 'vitest';
import { criarDocumento, fala } from './documentoTeste';
import { gerarTxt } from './texto';

const BOM = [0xef, 0xbb, 0xbf];

function texto(bytes: Uint8Array): string {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
}

describe('gerarTxt', () => {
  const doc = criarDocumento(
    [
      fala('s1', 'f1', 1.9, 3, 'Bom dia.'),
      fala('s2', 'f1', 3599.9996, 3601, '  linha um\nlinha dois '),
      fala('s3', 'fx', 3725, 3726, ''),
    ],
    [{ id: 'f1', nome: 'Juíza Ana' }],
  );

  it('writes one entry per utterance with BOM, blank lines and CR LF', () => {
    const r = gerarTxt(doc);
    if (!r.ok) throw new Error(r.mensagem);
    expect([...r.valor.slice(0, 3)]).toEqual(BOM);
    expect(texto(r.valor)).toBe(
      '\uFEFF[00:00:01] Juíza Ana: Bom dia.\r\n\r\n' +
        '[00:59:59] Juíza Ana:   linha um\nlinha dois \r\n\r\n' +
        '[01:02:05] fx: \r\n',
    );
  });

  it('leaves out the times only when asked explicitly', () => {
    const r = gerarTxt(doc, { incluirTempos: false, somenteConferidas: false });
    expect(r.ok && texto(r.valor).startsWith('\uFEFFJuíza Ana: Bom dia.\r\n')).toBe(true);
  });

  it('gives only the byte-order mark for a document without utterances', () => {
    const r = gerarTxt(criarDocumento());
    expect(r.ok && [...r.valor]).toEqual(BOM);
  });

  it('fails on an invalid interval', () => {
    expect(gerarTxt(criarDocumento([fala('z', 'f1', 2, 1, 'x')]))).toEqual({
      ok: false,
      mensagem: 'Intervalo inválido na fala z.',
    });
  });
});
