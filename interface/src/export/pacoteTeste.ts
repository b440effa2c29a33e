// Abre um pacote DOCX nos testes: partes descompactadas, método de compressão e XML com namespaces.
import { strFromU8, unzipSync } from 'fflate';

export const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';

export interface PacoteAberto {
  caminhos: string[];
  /** Método de compressão de cada parte no ZIP (8 = DEFLATE). */
  compressao: Map<string, number>;
  texto(caminho: string): string;
  xml(caminho: string): XMLDocument;
}

export function abrirPacote(bytes: Uint8Array): PacoteAberto {
  const compressao = new Map<string, number>();
  const partes = unzipSync(new Uint8Array(bytes), {
    filter: (arquivo) => {
      compressao.set(arquivo.name, arquivo.compression);
      return true;
    },
  });
  const texto = (caminho: string): string => {
    const parte = partes[caminho];
    if (!parte) throw new Error(`parte ausente: ${caminho}`);
    return strFromU8(parte);
  };
  return {
    caminhos: Object.keys(partes),
    compressao,
    texto,
    xml: (caminho) => new DOMParser().parseFromString(texto(caminho), 'application/xml'),
  };
}

/** Elementos w:nome descendentes, na ordem do documento. */
export function todos(raiz: Document | Element, nome: string): Element[] {
  return Array.from(raiz.getElementsByTagNameNS(W, nome));
}

/** Filhos diretos w:nome. */
export function filhos(el: Element, nome: string): Element[] {
  return Array.from(el.children).filter((c) => c.namespaceURI === W && c.localName === nome);
}

export function filho(el: Element, nome: string): Element | undefined {
  return filhos(el, nome)[0];
}

/** Atributos w:* de um elemento como objeto, para comparar de uma vez. */
export function atributos(el: Element | undefined): Record<string, string> {
  const saida: Record<string, string> = {};
  for (const a of Array.from(el?.attributes ?? [])) if (a.namespaceURI === W) saida[a.localName] = a.value;
  return saida;
}

/** Texto de uma corrida ou parágrafo (os w:t concatenados). */
export function textoDe(el: Element): string {
  return todos(el, 't')
    .map((t) => t.textContent ?? '')
    .join('');
}

/** Uma corrida está em negrito quando tem w:b sem val falso. */
export function negrito(corrida: Element): boolean {
  const b = filho(filho(corrida, 'rPr') ?? corrida, 'b');
  if (!b || filho(corrida, 'rPr') === undefined) return false;
  const val = b.getAttributeNS(W, 'val');
  return val === null || !['0', 'false', 'off'].includes(val);
}
