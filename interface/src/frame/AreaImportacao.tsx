// Área de importação: único alvo de soltura de gravações, com o botão que abre o seletor de arquivos.
import type { CSSProperties, DragEvent } from 'react';

// Propriedade que o shell procura no ponto da soltura para aceitar os arquivos.
const alvoDoShell = { '--verbeta-soltar': 'drop' } as CSSProperties;

function levaArquivos(evento: DragEvent): boolean {
  return Array.from(evento.dataTransfer.types).includes('Files');
}

export function AreaImportacao(props: {
  ocupado: boolean;
  arrastando: boolean;
  definirArrastando: (arrastando: boolean) => void;
  escolherArquivos: () => void;
  resolverDrop: (x: number, y: number, arquivos: readonly File[]) => void;
}) {
  const sobre = (evento: DragEvent<HTMLElement>) => {
    if (!levaArquivos(evento)) return;
    evento.preventDefault();
    evento.dataTransfer.dropEffect = 'copy';
    props.definirArrastando(true);
  };

  return (
    <section
      className={props.arrastando ? 'area-importacao arrastando' : 'area-importacao'}
      aria-label="Área para soltar arquivos"
      style={alvoDoShell}
      onDragEnter={sobre}
      onDragOver={sobre}
      onDragLeave={(evento) => {
        // Passar de um filho para outro dentro da área não é sair dela.
        if (evento.currentTarget.contains(evento.relatedTarget as Node | null)) return;
        props.definirArrastando(false);
      }}
      onDrop={(evento) => {
        if (!levaArquivos(evento)) return;
        evento.preventDefault();
        props.definirArrastando(false);
        props.resolverDrop(evento.clientX, evento.clientY, Array.from(evento.dataTransfer.files));
      }}
    >
      <span className="simbolo-importar" aria-hidden="true">
        ↥
      </span>
      <h2>Solte sua gravação aqui</h2>
      <p>Áudio ou vídeo, um arquivo ou vários de uma vez.</p>
      <button type="button" className="botao-primario" disabled={props.ocupado} onClick={props.escolherArquivos}>
        Escolher arquivos
      </button>
      <p className="formatos">MP4 · M4A · MP3 · WAV · OGG · OPUS · WMA · WMV · ASF · AVI · MKV · MOV · WEBM</p>
    </section>
  );
}
