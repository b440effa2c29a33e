// Falas que entram numa exportação e o falante de cada uma, comuns a todos os formatos.
import type { Documento, Falante, Segmento } from '../comum/tipos';
import type { OpcoesExportacao } from './opcoes';
import { falha, sucesso, type Resultado } from './resultado';

function intervaloValido(fala: Segmento): boolean {
  return (
    Number.isFinite(fala.inicio) && Number.isFinite(fala.fim) && fala.inicio >= 0 && fala.fim >= fala.inicio
  );
}

/** Falas na ordem do documento; todas são conferidas antes de qualquer saída, para não gerar arquivo pela metade. */
export function selecionarFalas(documento: Documento, opcoes?: OpcoesExportacao): Resultado<Segmento[]> {
  const todas = documento.segmentos ?? [];
  const falas = opcoes?.somenteConferidas ? todas.filter((s) => s.conferido === true) : todas;
  const invalida = falas.find((s) => !intervaloValido(s));
  if (invalida) return falha(`Intervalo inválido na fala ${invalida.id}.`);
  return sucesso(falas);
}

/** Falante da fala; um identificador sem falante aparece como o próprio identificador. */
export function falanteDaFala(documento: Documento, fala: Segmento): Falante {
  const falante = (documento.falantes ?? []).find((f) => f.id === fala.falanteId);
  return falante ?? { id: fala.falanteId, nome: fala.falanteId };
}
