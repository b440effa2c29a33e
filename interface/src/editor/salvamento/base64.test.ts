// Base64 das exportações: tamanhos nas bordas das fatias e bytes de todos os valores.
import { describe, expect, it } from 'vitest';
import { paraBase64 } from './base64';

describe('paraBase64', () => {
  it.each([0, 1, 2, 3, 32767, 32768, 32769, 100_000])('%i bytes', (tamanho) => {
    const bytes = Uint8Array.from({ length: tamanho }, (_, i) => (i * 7919 + (i >> 8)) & 0xff);
    expect(paraBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});
