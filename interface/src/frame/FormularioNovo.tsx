// Tela "novo": arquivos escolhidos, título, modelo, metadados e falantes de um novo trabalho.
import type { ArquivoSelecionado, Modelo } from '../comum/tipos';
import {
  camposDoModelo,
  definirNumeroFalantes,
  editarMetadado,
  escolherModelo,
  type FormularioTrabalho,
} from './formulario';
import './formulario.css';

const modelos: readonly { valor: Modelo; titulo: string; linha: string }[] = [
  { valor: 'juridico', titulo: 'Jurídico', linha: 'Audiências e dados do processo' },
  { valor: 'academico', titulo: 'Acadêmico', linha: 'Entrevistas e dados da pesquisa' },
];

export function FormularioNovo(props: {
  selecionados: readonly ArquivoSelecionado[];
  formulario: FormularioTrabalho;
  alterar: (mudar: (f: FormularioTrabalho) => FormularioTrabalho) => void;
  ocupado: boolean;
  escolherArquivos: () => void;
  iniciar: () => void;
  voltar: () => void;
}) {
  const { formulario: f, alterar, selecionados } = props;
  const n = selecionados.length;
  return (
    <section className="painel">
      <form
        className="formulario-trabalho"
        onSubmit={(evento) => {
          evento.preventDefault();
          props.iniciar();
        }}
      >
        <div className="titulo-secao">
          <h2>Dados do trabalho</h2>
          <span className="contagem">
            {n} {n === 1 ? 'arquivo selecionado' : 'arquivos selecionados'}
          </span>
        </div>

        {n > 0 ? (
          <ul className="arquivos-selecionados">
            {selecionados.map((a) => (
              <li key={a.id}>{a.nome}</li>
            ))}
          </ul>
        ) : (
          <p className="aviso-sem-arquivos">
            Escolha os arquivos para preparar um novo trabalho.{' '}
            <button type="button" className="botao-texto" disabled={props.ocupado} onClick={props.escolherArquivos}>
              Escolher arquivos
            </button>
          </p>
        )}

        <label className="campo">
          Título
          <input
            type="text"
            required
            maxLength={200}
            placeholder="Audiência de instrução"
            value={f.titulo}
            onChange={(e) => {
              const titulo = e.target.value;
              alterar((atual) => ({ ...atual, titulo }));
            }}
          />
        </label>

        <fieldset className="modelos">
          <legend>Modelo do documento</legend>
          <div className="colunas">
            {modelos.map((m) => (
              <label key={m.valor} className={f.modelo === m.valor ? 'cartao-modelo escolhido' : 'cartao-modelo'}>
                <input
                  type="radio"
                  name="modelo"
                  value={m.valor}
                  checked={f.modelo === m.valor}
                  onChange={() => alterar((atual) => escolherModelo(atual, m.valor))}
                />
                <span>
                  <strong>{m.titulo}</strong>
                  <small>{m.linha}</small>
                </span>
              </label>
            ))}
          </div>
        </fieldset>

        <div className="colunas">
          {camposDoModelo(f.modelo).map((campo) => (
            <label key={`${f.modelo}:${campo.chave}`} className="campo">
              {campo.rotulo}
              <input
                type={campo.tipo}
                maxLength={2000}
                value={f.metadados[campo.chave] ?? ''}
                onChange={(e) => {
                  const valor = e.target.value;
                  alterar((atual) => editarMetadado(atual, campo.chave, valor));
                }}
              />
            </label>
          ))}
        </div>

        <div className="colunas falantes">
          <label className="caixa">
            <input
              type="checkbox"
              checked={f.separarFalantes}
              onChange={(e) => {
                const separarFalantes = e.target.checked;
                alterar((atual) => ({ ...atual, separarFalantes }));
              }}
            />
            Separar quem fala
          </label>
          <label className="campo">
            <span>
              Número de falantes <span className="etiqueta">opcional</span>
            </span>
            <input
              type="number"
              min={1}
              max={100}
              step={1}
              placeholder="Se você souber"
              disabled={!f.separarFalantes}
              value={f.numeroFalantes ?? ''}
              onChange={(e) => {
                const numero = e.target.value === '' ? Number.NaN : e.target.valueAsNumber;
                alterar((atual) => definirNumeroFalantes(atual, numero));
              }}
            />
          </label>
        </div>

        <div className="linha-acoes">
          <button type="button" className="botao-secundario" onClick={props.voltar}>
            Voltar
          </button>
          <button type="submit" className="botao-primario" disabled={props.ocupado || n === 0}>
            Iniciar transcrição
          </button>
        </div>
        <p className="nota">Os arquivos serão preparados neste computador e enviados ao servidor para transcrição.</p>
      </form>
    </section>
  );
}
