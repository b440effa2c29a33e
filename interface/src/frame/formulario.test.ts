// Formulário de novo trabalho: título sugerido, edição dos metadados e envio como NovoTrabalho.
import { describe, expect, it } from 'vitest';
import {
  definirNumeroFalantes,
  editarMetadado,
  escolherModelo,
  formularioPadrao,
  paraNovoTrabalho,
  tituloDaSelecao,
} from './formulario';

describe('tituloDaSelecao', () => {
  it.each([
    [['Audiência 12.03.mp4'], 'Audiência 12.03'],
    [['gravacao'], 'gravacao'],
    [['.oculto'], ''],
    [['fim.'], 'fim.'],
    [['a.mp3', 'b.wav'], 'Transcrição de arquivos'],
  ])('%j → %j', (nomes, titulo) => {
    expect(tituloDaSelecao(nomes.map((nome, i) => ({ id: String(i), nome })))).toBe(titulo);
  });
});

describe('paraNovoTrabalho', () => {
  it('envia o padrão com vocabulário vazio e sem número de falantes', () => {
    expect(paraNovoTrabalho(formularioPadrao)).toEqual({
      titulo: '',
      modelo: 'juridico',
      metadados: {},
      vocabulario: [],
      separarFalantes: true,
    });
    expect('numeroFalantes' in paraNovoTrabalho(formularioPadrao)).toBe(false);
  });

  it('envia só as chaves digitadas desde a escolha do modelo, mesmo esvaziadas', () => {
    let f = editarMetadado(formularioPadrao, 'processo', '0001234-56.2024');
    f = escolherModelo(f, 'academico');
    f = editarMetadado(f, 'pesquisa', 'Memórias do bairro');
    f = editarMetadado(f, 'entrevistaCodigo', 'E-07');
    f = editarMetadado(f, 'entrevistaCodigo', '');
    expect(paraNovoTrabalho(f).metadados).toEqual({ pesquisa: 'Memórias do bairro', entrevistaCodigo: '' });
    expect(paraNovoTrabalho(escolherModelo(escolherModelo(f, 'juridico'), 'academico')).metadados).toEqual({});
  });

  it('mantém o número digitado mesmo com a separação desligada; campo vazio o retira', () => {
    let f = definirNumeroFalantes(formularioPadrao, 3);
    f = { ...f, separarFalantes: false };
    expect(paraNovoTrabalho(f)).toMatchObject({ separarFalantes: false, numeroFalantes: 3 });
    expect('numeroFalantes' in paraNovoTrabalho(definirNumeroFalantes(f, Number.NaN))).toBe(false);
  });
});
