// Base64 padrão (RFC 4648, com preenchimento) dos bytes exportados, em fatias para não estourar a pilha.
const FATIA = 32768;

export function paraBase64(bytes: Uint8Array): string {
  let binario = '';
  for (let i = 0; i < bytes.length; i += FATIA) binario += String.fromCharCode(...bytes.subarray(i, i + FATIA));
  return btoa(binario);
}
