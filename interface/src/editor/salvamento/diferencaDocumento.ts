// Diferença entre duas versões de um documento, para mandar ao montador do salvamento só o que mudou.
//
// As falas intactas são os mesmos objetos entre versões: comparar por identidade acha as mudadas
// em O(n) sem olhar os textos. Com o mesmo número de falas vão só as posições trocadas; quando o
// número muda (divisão, junção), vai o trecho entre o começo e o fim em comum.
import type { Documento, Segmento } from '../../comum/tipos';

export type Diferenca =
  | { tipo: 'inteiro'; documento: Documento }
  // Mais falas no fim da cópia: a cópia inicial vai em partes, para não travar a página de uma vez.
  | { tipo: 'anexar'; segmentos: Segmento[] }
  | {
      tipo: 'parcial';
      // Todos os campos do documento com as falas vazias (pequenos: falantes, datas, metadados);
      // a chave das falas fica no lugar para o corpo sair com as chaves na mesma ordem.
      campos: Documento;
      // Falas ausentes (null) nesta versão.
      semFalas: boolean;
      trocas: [number, Segmento][];
      trecho?: { inicio: number; removidas: number; novas: Segmento[] };
    };

function semSegmentos(documento: Documento): Documento {
  return { ...documento, segmentos: null };
}

export function diferenca(anterior: Documento | null, atual: Documento): Diferenca {
  if (anterior === null) return { tipo: 'inteiro', documento: atual };
  const antes = anterior.segmentos;
  const depois = atual.segmentos;
  const campos = semSegmentos(atual);
  if (depois === null || antes === null) {
    if (depois === antes) return { tipo: 'parcial', campos, semFalas: depois === null, trocas: [] };
    return { tipo: 'inteiro', documento: atual };
  }
  if (antes === depois) return { tipo: 'parcial', campos, semFalas: false, trocas: [] };
  if (antes.length === depois.length) {
    const trocas: [number, Segmento][] = [];
    for (let i = 0; i < depois.length; i++) if (antes[i] !== depois[i]) trocas.push([i, depois[i]!]);
    return { tipo: 'parcial', campos, semFalas: false, trocas };
  }
  let inicio = 0;
  const menor = Math.min(antes.length, depois.length);
  while (inicio < menor && antes[inicio] === depois[inicio]) inicio++;
  let fim = 0;
  while (fim < menor - inicio && antes[antes.length - 1 - fim] === depois[depois.length - 1 - fim]) fim++;
  return {
    tipo: 'parcial',
    campos,
    semFalas: false,
    trocas: [],
    trecho: { inicio, removidas: antes.length - inicio - fim, novas: depois.slice(inicio, depois.length - fim) },
  };
}

// Aplica a diferença sobre a cópia do montador; a cópia é dele, então muda a lista no lugar.
export function aplicarDiferenca(base: Documento | null, dif: Diferenca): Documento {
  if (dif.tipo === 'inteiro') return dif.documento;
  if (base === null) throw new Error('diferença sem documento de base');
  if (dif.tipo === 'anexar') {
    const lista = base.segmentos ?? (base.segmentos = []);
    for (const fala of dif.segmentos) lista.push(fala);
    return base;
  }
  let segmentos = dif.semFalas ? null : (base.segmentos ?? []);
  if (segmentos !== null) {
    for (const [i, fala] of dif.trocas) segmentos[i] = fala;
    const t = dif.trecho;
    if (t) segmentos = segmentos.slice(0, t.inicio).concat(t.novas, segmentos.slice(t.inicio + t.removidas));
  }
  // A ordem das chaves é a do documento da página: o corpo sai igual ao que ela mesma montaria.
  const documento = { ...dif.campos };
  documento.segmentos = segmentos;
  return documento;
}
