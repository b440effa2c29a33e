// Apoio de teste: ResizeObserver e alturas de linha controlados, já que o jsdom não faz layout.
import { vi } from 'vitest';

const observadores = new Set<{ cb: ResizeObserverCallback; alvos: Set<Element> }>();
export const alturasFalsas = new Map<string, number>();

class ObservadorFalso {
  private readonly registro: { cb: ResizeObserverCallback; alvos: Set<Element> };
  constructor(cb: ResizeObserverCallback) {
    this.registro = { cb, alvos: new Set() };
    observadores.add(this.registro);
  }
  observe(alvo: Element) {
    this.registro.alvos.add(alvo);
  }
  unobserve(alvo: Element) {
    this.registro.alvos.delete(alvo);
  }
  disconnect() {
    observadores.delete(this.registro);
  }
}

export function instalarMedidasFalsas() {
  alturasFalsas.clear();
  observadores.clear();
  vi.stubGlobal('ResizeObserver', ObservadorFalso);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const id = this.getAttribute('data-fala-id');
    const altura = id === null ? 0 : (alturasFalsas.get(id) ?? 80);
    return { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: altura, width: 0, height: altura, toJSON: () => ({}) };
  });
}

// Dispara todos os observadores, como o navegador faria depois de um redimensionamento.
export function notificarRedimensionamento() {
  for (const { cb, alvos } of [...observadores]) {
    cb(
      [...alvos].map((target) => ({ target }) as ResizeObserverEntry),
      {} as ResizeObserver,
    );
  }
}
