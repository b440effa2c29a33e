// Gravação curta gerada com ffmpeg para os testes: um tom que muda a cada 5 s, em WAV estéreo.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const executar = promisify(execFile);

// 15 s dão três falas no serviço de referência (uma a cada 5 s). Em 44,1 kHz estéreo o arquivo passa
// de 2 MiB, então tocar do meio em diante exige pedidos de intervalo além do primeiro MiB.
export const DURACAO_GRAVACAO_S = 15;

export async function gerarGravacao(caminho: string): Promise<void> {
  const tom = 'sin(2*PI*(330+110*floor(t/5))*t)*0.3';
  await executar('ffmpeg', [
    '-hide_banner',
    '-loglevel',
    'error',
    '-f',
    'lavfi',
    '-i',
    `aevalsrc=${tom}|${tom}:s=44100:d=${DURACAO_GRAVACAO_S}`,
    '-c:a',
    'pcm_s16le',
    '-y',
    caminho,
  ]);
}
