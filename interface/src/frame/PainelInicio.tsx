// Tela inicial: área de importação, lista de trabalhos e a nota sobre a conexão segura.
import type { EstadoApp } from '../comum/tipos';
import { AreaImportacao } from './AreaImportacao';
import type { AcoesTrabalho } from './LinhaTrabalho';
import { ListaTrabalhos } from './ListaTrabalhos';
import './inicio.css';

export function PainelInicio(props: {
  estado: EstadoApp;
  ocupado: boolean;
  arrastando: boolean;
  definirArrastando: (arrastando: boolean) => void;
  escolherArquivos: () => void;
  resolverDrop: (x: number, y: number, arquivos: readonly File[]) => void;
  acoes: AcoesTrabalho;
  abrirVbt: () => void;
}) {
  return (
    <>
      <AreaImportacao
        ocupado={props.ocupado}
        arrastando={props.arrastando}
        definirArrastando={props.definirArrastando}
        escolherArquivos={props.escolherArquivos}
        resolverDrop={props.resolverDrop}
      />
      <ListaTrabalhos trabalhos={props.estado.trabalhos ?? []} acoes={props.acoes} abrirVbt={props.abrirVbt} />
      <p className="nota nota-centro">
        O áudio é enviado por conexão segura para transcrição. O documento e a mídia original ficam no seu
        computador.
      </p>
    </>
  );
}
