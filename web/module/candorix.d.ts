/** One LM-63-1995 file: its name as the command line gives it, and its bytes. */
export interface CandorixOutput {
  path: string;
  bytes: Uint8Array;
}

/** What became of one EULUMDAT file. */
export interface CandorixResult {
  /** True when the file was read; then `outputs` holds one file per lamp set. */
  ok: boolean;
  /** Why the file was refused (English), "" when ok. */
  reason: string;
  /** The line (1-based) where reading stopped, 0 when none or when ok. */
  line: number;
  /** The outputs in lamp-set order; empty after a refusal. */
  outputs: CandorixOutput[];
  /** The luminaire name (line 9 of the file), "" after a refusal. */
  luminaireName: string;
  /** The symmetry indicator, 0 to 4; -1 after a refusal. */
  symmetry: number;
}

export interface Candorix {
  /**
   * Converts the bytes of an EULUMDAT file. `path` names the input: each
   * output quotes it and is named after it. Never throws for any bytes.
   */
  convert(bytes: Uint8Array, path: string): CandorixResult;
}

export interface CandorixOptions {
  /** The module's bytes or the compiled module, instead of loading candorix_wasm.wasm. */
  wasm?: BufferSource | WebAssembly.Module;
}

/** Loads the WebAssembly module (once) and returns a converter. */
export function createCandorix(options?: CandorixOptions): Promise<Candorix>;
export default createCandorix;
