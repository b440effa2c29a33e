// As opções de um seletor de falante: primeiro "Escolha o falante" (valor vazio), depois cada um pelo nome.
import type { Falante } from '../../comum/tipos';

export function OpcoesFalantes({ falantes }: { falantes: readonly Falante[] }) {
  return (
    <>
      <option value="">Escolha o falante</option>
      {falantes.map((f) => (
        <option key={f.id} value={f.id}>
          {f.nome}
        </option>
      ))}
    </>
  );
}
