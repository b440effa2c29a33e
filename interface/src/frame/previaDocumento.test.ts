// Prévia do documento: cabeçalho e primeiras falas completas a partir de qualquer começo da resposta.
import { describe, expect, it } from 'vitest';
import { documento, fala } from '../editor/modelo/documentoDeTeste';
import { previaDoInicio } from './previaDocumento';

const falas = [
  fala('s1', 'Abre {chaves} e [colchetes]'),
  fala('s2', 'Aspas "dentro", barra \\ e "segmentos":[ no texto'),
  fala('s3', 'Última'),
];
const doc = documento(falas, { titulo: 'Título com "segmentos":[{ falso' });
const resposta = JSON.stringify({ ok: true, valor: { documento: doc, audioUrl: '/audio/x' } });
const ids = (texto: string, maximo = 10) => previaDoInicio(texto, maximo)?.segmentos?.map((s) => s.id) ?? null;

describe('previaDoInicio', () => {
  it('lê o cabeçalho e as falas que chegaram inteiras, em qualquer ponto de corte', () => {
    const fins = falas.map((f) => resposta.indexOf(JSON.stringify(f)) + JSON.stringify(f).length);
    const inicioFalas = resposta.indexOf('"segmentos":[') + '"segmentos":['.length;
    for (let corte = inicioFalas; corte <= resposta.length; corte++) {
      const inteiras = fins.filter((fim) => fim <= corte).length;
      expect(ids(resposta.slice(0, corte)), `corte em ${corte}`).toEqual(['s1', 's2', 's3'].slice(0, inteiras));
    }
    expect(previaDoInicio(resposta, 10)).toEqual(doc);
  });

  it.each([
    ['sem o começo da resposta', JSON.stringify({ ok: false, mensagem: 'x' }), 10, null],
    ['cabeçalho incompleto', resposta.slice(0, 60), 10, null],
    ['documento sem falas', JSON.stringify({ ok: true, valor: { documento: { ...doc, segmentos: null } } }), 10, null],
    ['limite de falas', resposta, 2, ['s1', 's2']],
    ['nenhuma fala inteira ainda', resposta.slice(0, resposta.indexOf('"segmentos":[') + 20), 10, []],
  ])('%s', (_nome, texto, maximo, esperado) => {
    expect(ids(texto, maximo)).toEqual(esperado);
  });
});
