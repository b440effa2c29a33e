// Linhas de mensagem sob o cabeçalho: ocupado, alerta (com botão para fechar) e sucesso.

export function Mensagens(props: {
  ocupado: boolean;
  alerta: string;
  sucesso: string;
  fecharAlerta: () => void;
}) {
  return (
    <div className="mensagens">
      {props.ocupado && (
        <p className="mensagem mensagem-ocupado" role="status">
          Aguarde, concluindo a solicitação...
        </p>
      )}
      {props.alerta && (
        <div className="mensagem mensagem-alerta" role="alert">
          <span>{props.alerta}</span>
          <button type="button" className="botao-texto" aria-label="Fechar aviso" onClick={props.fecharAlerta}>
            Fechar
          </button>
        </div>
      )}
      {props.sucesso && (
        <p className="mensagem mensagem-sucesso" role="status">
          {props.sucesso}
        </p>
      )}
    </div>
  );
}
