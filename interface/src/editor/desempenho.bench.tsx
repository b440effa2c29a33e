// Medidas do editor num documento de 20.000 falas. Rodar: npx vitest bench --run src/editor
// Imprime operações por segundo e tempos em ms; nada aqui é verificado contra um limite.
// Os números da tela vêm do jsdom com o React de desenvolvimento: são um teto, bem acima do navegador.
import { fireEvent, render, screen } from '@testing-library/react';
import { bench, describe } from 'vitest';
import type { AcaoEdicao } from './modelo/acaoEdicao';
import { buscarOcorrencias } from './busca/busca';
import { documentoLongo } from './modelo/documentoDeTeste';
import { EditorDegravacao } from './EditorDegravacao';
import { falaAtivaEm } from './audio/falaAtiva';
import { aplicarNoHistorico, novoHistorico } from './modelo/historico';
import { IndiceAlturas } from './lista/indiceAlturas';

const QUANTIDADE = 20_000;
const doc = documentoLongo(QUANTIDADE);
const falas = doc.segmentos ?? [];
const meio = falas[QUANTIDADE / 2]!;

// Histórico cheio (100 passos), como depois de uma sessão longa de digitação.
let cheio = novoHistorico(doc);
for (let i = 0; i < 100; i++) {
  cheio = aplicarNoHistorico(cheio, { tipo: 'editarTexto', segmentoId: meio.id, texto: `${meio.texto} ${i}` });
}

let contador = 0;
const tecla = (): AcaoEdicao => ({
  tipo: 'editarTexto',
  segmentoId: meio.id,
  texto: `${meio.texto} ${contador++}`,
  atualizadoEm: new Date().toISOString(),
});

describe(`edição em ${QUANTIDADE} falas`, () => {
  bench('uma tecla (editarTexto) com histórico cheio', () => {
    aplicarNoHistorico(cheio, tecla());
  });
  bench('dividir uma fala no meio do documento', () => {
    aplicarNoHistorico(cheio, { tipo: 'dividir', segmentoId: meio.id, cursor: 10, novoId: `n${contador++}` });
  });
  bench('desfazer', () => {
    aplicarNoHistorico(cheio, { tipo: 'desfazer' });
  });
  bench('desfazer e refazer 100 vezes', () => {
    let h = cheio;
    for (let i = 0; i < 100; i++) h = aplicarNoHistorico(h, { tipo: 'desfazer' });
    for (let i = 0; i < 100; i++) h = aplicarNoHistorico(h, { tipo: 'refazer' });
  });
});

describe(`lista com ${QUANTIDADE} linhas`, () => {
  bench('construir o índice de alturas', () => {
    new IndiceAlturas(QUANTIDADE);
  });
  const indice = new IndiceAlturas(QUANTIDADE);
  bench('1.000 medições e consultas de linha no deslocamento', () => {
    for (let i = 0; i < 1000; i++) {
      indice.atualizar((i * 7919) % QUANTIDADE, 60 + (i % 90));
      indice.indiceEm((i * 104_729) % indice.alturaTotal());
    }
  });
  bench('fala ativa por busca binária', () => {
    falaAtivaEm(falas, (contador++ % QUANTIDADE) * 4 + 1);
  });
});

describe(`busca em ${QUANTIDADE} falas`, () => {
  const termos = ['audiência', 'palavras', 'número 19'];
  bench('busca nova (sem nada guardado)', () => {
    buscarOcorrencias(falas, termos[contador++ % termos.length]!);
  });
  bench('mesma busca depois de uma tecla (só a fala editada é refeita)', () => {
    const editado = aplicarNoHistorico(cheio, tecla()).presente.segmentos ?? [];
    buscarOcorrencias(editado, 'audiência');
  });
});

describe(`ações em lote em ${QUANTIDADE} falas`, () => {
  // Dois falantes com 5.000 falas cada: os 20.000 do documento longo alternam f2, f1, f1.
  const doisMil = falas.slice(5_000, 7_000).map((f) => f.id);
  bench('dar uma sequência de 2.000 falas a um falante', () => {
    aplicarNoHistorico(cheio, { tipo: 'atribuirFalante', segmentoIds: doisMil, falanteId: contador++ % 2 ? 'f1' : 'f2' });
  });
  bench('juntar um falante em outro (todas as falas de f2)', () => {
    aplicarNoHistorico(cheio, { tipo: 'juntarFalantes', origemId: 'f2', destinoId: 'f1' });
  });
  // As 3.000 primeiras falas dizem "poucas" no lugar de "algumas": a palavra aparece 3.000 vezes.
  const comPoucas = novoHistorico({
    ...doc,
    segmentos: falas.map((f, i) =>
      i < 3_000
        ? { ...f, texto: f.texto.replace('algumas', 'poucas'), palavras: f.palavras?.map((w) => (w.t === 'algumas' ? { ...w, t: 'poucas' } : w)) }
        : f,
    ),
  });
  bench('substituir todas de uma palavra achada 3.000 vezes (com realinhamento)', () => {
    aplicarNoHistorico(comPoucas, {
      tipo: 'substituir',
      busca: 'poucas',
      substituto: `várias${contador++ % 2}`,
      opcoes: { diferenciarMaiusculas: false, palavrasInteiras: true },
    });
  });
  bench('contar as ocorrências com palavras inteiras (uma tecla no localizar)', () => {
    buscarOcorrencias(falas, contador++ % 2 ? 'audiência' : 'audiênci', { diferenciarMaiusculas: false, palavrasInteiras: true });
  });
});

describe(`tela do editor com ${QUANTIDADE} falas (jsdom, sem layout real)`, () => {
  let montado = false;
  const montar = () => {
    if (montado) return;
    montado = true;
    render(<EditorDegravacao documento={doc} fonteAudio="" onAlterar={() => {}} />);
  };
  // Qualquer linha desenhada serve: depois de rolar, a primeira fala já não está na tela.
  const primeiraCaixa = () => document.querySelector('.lista-falas textarea') as HTMLTextAreaElement;
  bench(
    'uma tecla na caixa de texto até a tela atualizar',
    () => {
      fireEvent.input(primeiraCaixa(), { target: { value: `tecla ${contador++}` } });
    },
    { setup: montar },
  );
  bench(
    'rolar para um ponto qualquer da lista',
    () => {
      const lista = screen.getByRole('list', { name: 'Falas da degravação' });
      lista.scrollTop = ((contador++ * 104_729) % QUANTIDADE) * 80;
      fireEvent.scroll(lista);
    },
    { setup: montar },
  );
  bench(
    'desfazer pelo atalho',
    () => {
      const caixa = primeiraCaixa();
      fireEvent.input(caixa, { target: { value: `tecla ${contador++}` } });
      fireEvent.keyDown(caixa, { key: 'z', ctrlKey: true });
    },
    { setup: montar },
  );
});
