// Ajustes de audição no cabeçalho da lista, recolhidos com a contagem à vista: palavras incertas (limite e contagem), voltar ao retomar e repetir a fala.
import { memo } from 'react';
import { formatarNumero } from '../tempo';
import type { PreferenciasAudicao } from './preferenciasAudicao';

interface Props {
  preferencias: PreferenciasAudicao;
  mudar: (mudanca: Partial<PreferenciasAudicao>) => void;
  incertas: number;
  repetindo: boolean;
  alternarRepeticao: () => void;
}

const RECUOS = [0, 1, 2, 3, 4, 5] as const;

export const PainelAudicao = memo(function PainelAudicao({ preferencias, mudar, incertas, repetindo, alternarRepeticao }: Props) {
  return (
    <details className="painel-audicao">
      <summary>
        Audição
        <span className="painel-audicao-contagem">
          {preferencias.marcarIncertas ? ` · ${formatarNumero(incertas)} ${incertas === 1 ? 'palavra incerta' : 'palavras incertas'}` : ''}
        </span>
      </summary>
      <div className="painel-audicao-ajustes">
      <label>
        <input
          type="checkbox"
          checked={preferencias.marcarIncertas}
          onChange={(e) => mudar({ marcarIncertas: e.currentTarget.checked })}
        />
        {' Marcar palavras incertas'}
      </label>
      <label>
        {'Confiança abaixo de '}
        <input
          type="number"
          min={0}
          max={1}
          step={0.05}
          value={preferencias.limiarIncerteza}
          disabled={!preferencias.marcarIncertas}
          onChange={(e) => {
            const valor = e.currentTarget.value === '' ? Number.NaN : Number(e.currentTarget.value);
            if (Number.isFinite(valor) && valor >= 0 && valor <= 1) mudar({ limiarIncerteza: valor });
          }}
        />
      </label>
      <label>
        {'Voltar ao retomar '}
        <select value={String(preferencias.voltarAoRetomarS)} onChange={(e) => mudar({ voltarAoRetomarS: Number(e.currentTarget.value) })}>
          {RECUOS.map((s) => (
            <option key={s} value={String(s)}>
              {`${s} s`}
            </option>
          ))}
        </select>
      </label>
      <label>
        <input type="checkbox" checked={repetindo} onChange={alternarRepeticao} />
        {' Repetir a fala'}
      </label>
      </div>
    </details>
  );
});
