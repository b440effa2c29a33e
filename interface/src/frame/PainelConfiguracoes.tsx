// Tela "configuracoes": pasta dos documentos e o endereço do servidor em uso; em desenvolvimento, as ferramentas
// e o endereço são editáveis.
import { useState } from 'react';
import type { Configuracoes, EstadoApp } from '../comum/tipos';
import type { ExecutarAcao } from './acao';
import type { Ponte } from './ponte';
import './configuracoes.css';

export function PainelConfiguracoes(props: {
  estado: EstadoApp;
  ocupado: boolean;
  executarAcao: ExecutarAcao;
  definirSucesso: (texto: string) => void;
  ponte: Pick<Ponte, 'escolherPasta' | 'salvarConfiguracoes'>;
}) {
  // Cópia local tirada ao mostrar a tela; estados empurrados depois não apagam o que o usuário digita.
  const [valores, definirValores] = useState<Configuracoes>(() => ({ ...props.estado.configuracoes }));
  const { ocupado, executarAcao, ponte } = props;
  const desenvolvimento = props.estado.desenvolvimento;

  const alterar = (chave: keyof Configuracoes) => (e: { target: { value: string } }) => {
    const valor = e.target.value;
    definirValores((atual) => ({ ...atual, [chave]: valor }));
  };

  return (
    <>
      <section className="painel">
        <form
          className="formulario-configuracoes"
          onSubmit={(evento) => {
            evento.preventDefault();
            const enviados = { ...valores };
            void executarAcao(
              () => ponte.salvarConfiguracoes(enviados),
              () => props.definirSucesso('Configurações salvas.'),
            );
          }}
        >
          <h2>Arquivos e preparação de áudio</h2>
          <p className="nota">
            Seus documentos são salvos no formato .vbt. A mídia original permanece na pasta onde foi importada.
          </p>

          <label className="campo" htmlFor="pasta-documentos">
            Pasta dos documentos
          </label>
          <div className="linha-pasta">
            <input
              id="pasta-documentos"
              type="text"
              required
              value={valores.pastaDocumentos}
              onChange={alterar('pastaDocumentos')}
            />
            <button
              type="button"
              className="botao-secundario"
              disabled={ocupado}
              onClick={() =>
                void executarAcao(
                  () => ponte.escolherPasta(),
                  (pasta) => {
                    if (pasta) definirValores((atual) => ({ ...atual, pastaDocumentos: pasta }));
                  },
                )
              }
            >
              Escolher pasta
            </button>
          </div>

          {!desenvolvimento && (
            <label className="campo">
              <span>
                Endereço do servidor{' '}
                {props.estado.servidorAdministrador && <span className="etiqueta">definido pelo administrador</span>}
              </span>
              <input type="text" readOnly value={props.estado.configuracoes.servidor} />
            </label>
          )}

          {desenvolvimento && (
            <>
              <div className="colunas">
                <label className="campo">
                  Caminho do ffmpeg
                  <input type="text" required value={valores.ffmpeg} onChange={alterar('ffmpeg')} />
                </label>
                <label className="campo">
                  Caminho do ffprobe
                  <input type="text" required value={valores.ffprobe} onChange={alterar('ffprobe')} />
                </label>
              </div>
              <p className="nota">
                Em desenvolvimento, os executáveis do PATH são usados por padrão. Você pode informar o caminho
                completo.
              </p>
              <label className="campo">
                <span>
                  Endereço do servidor <span className="etiqueta">desenvolvimento</span>
                </span>
                <input type="url" required value={valores.servidor} onChange={alterar('servidor')} />
              </label>
            </>
          )}

          <div className="linha-acoes">
            <button type="submit" className="botao-primario" disabled={ocupado}>
              Salvar configurações
            </button>
          </div>
        </form>
      </section>
      <section className="privacidade">
        <h2>Privacidade</h2>
        <p className="nota">
          Sem telemetria de conteúdo. O documento guarda somente o nome e a identificação da mídia; o caminho
          original fica em um índice local.
        </p>
      </section>
    </>
  );
}
