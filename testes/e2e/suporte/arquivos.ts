// Leitura dos arquivos que o aplicativo grava: o .vbt da pasta de documentos e as exportações.
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { unzipSync } from 'fflate';
import type { Documento } from '../../../interface/src/comum/tipos';

async function arquivosVbt(pasta: string): Promise<string[]> {
  const achados: string[] = [];
  for (const entrada of await readdir(pasta, { withFileTypes: true, recursive: true })) {
    if (entrada.isFile() && entrada.name.endsWith('.vbt')) achados.push(join(entrada.parentPath, entrada.name));
  }
  return achados;
}

// O caminho do único documento da pasta de documentos.
export async function caminhoDoDocumento(pastaDocumentos: string): Promise<string> {
  const achados = await arquivosVbt(pastaDocumentos);
  if (achados.length !== 1) throw new Error(`esperava um .vbt em ${pastaDocumentos}, há ${achados.length}`);
  return achados[0]!;
}

// O único documento da pasta de documentos, como está no disco agora.
export async function documentoNoDisco(pastaDocumentos: string): Promise<Documento> {
  return JSON.parse(await readFile(await caminhoDoDocumento(pastaDocumentos), 'utf8')) as Documento;
}

export async function textosNoDisco(pastaDocumentos: string): Promise<string[]> {
  return ((await documentoNoDisco(pastaDocumentos)).segmentos ?? []).map((s) => s.texto);
}

// As entradas de um DOCX (um ZIP); falha se o arquivo não for um ZIP íntegro.
export async function entradasDocx(caminho: string): Promise<Record<string, string>> {
  const entradas = unzipSync(new Uint8Array(await readFile(caminho)));
  const texto: Record<string, string> = {};
  const decodificador = new TextDecoder();
  for (const [nome, bytes] of Object.entries(entradas)) texto[nome] = decodificador.decode(bytes);
  return texto;
}
