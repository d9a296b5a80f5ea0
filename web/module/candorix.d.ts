// Declarations that need no DOM or WebAssembly library: they type-check in a
// node-only project (lib es2022 with @types/node) as in a browser one.

/** One LM-63-1995 file: its name as the command line gives it, and its bytes. */
export interface CandorixOutput {
  path: string;
  bytes: Uint8Array;
}

/** One lamp set of the file. */
export interface CandorixLampSet {
  /** The number of lamps; negative for absolute photometry (a luminaire measured as a whole). */
  count: number;
  /** The lamp type, as UTF-8 text (older files' Windows-1252 converted). */
  type: string;
  /** Total luminous flux in lumen. */
  totalFlux: number;
  /** The colour appearance as the number its line begins with (4000 for "4000K", 0 for "nw/4000K"). */
  colourAppearance: number;
  /** The colour appearance line as the file has it, such as "nw/4000K". */
  colourAppearanceText: string;
  /** The colour rendering as the number its line begins with (1 for "1B/85"). */
  colourRendering: number;
  /** The colour rendering line as the file has it, such as "1B/85". */
  colourRenderingText: string;
  /** Wattage including the ballast. */
  wattage: number;
}

/**
 * What was read from the EULUMDAT file. Texts are UTF-8 (older files' Windows-1252 converted).
 * Its typed arrays are views over one ArrayBuffer of their own, which holds all of them.
 */
export interface CandorixRecord {
  companyId: string;
  reportNumber: string;
  luminaireName: string;
  luminaireNumber: string;
  fileName: string;
  dateUser: string;
  typeIndicator: number;
  /** 0 none, 1 about the vertical axis, 2 to C0-C180, 3 to C90-C270, 4 to both. */
  symmetry: number;
  cPlaneCount: number;
  gammaCount: number;
  /** The number of C-planes whose intensities the file stores (fewer than cPlaneCount under symmetry). */
  storedPlaneCount: number;
  lampSetCount: number;
  /** Millimetres. */
  luminaireLength: number;
  luminaireWidth: number;
  luminaireHeight: number;
  areaLength: number;
  areaWidth: number;
  areaHeightC0: number;
  areaHeightC90: number;
  areaHeightC180: number;
  areaHeightC270: number;
  /** Degrees. */
  cPlaneStep: number;
  gammaStep: number;
  /** Percent. */
  downwardFluxFraction: number;
  lightOutputRatio: number;
  intensityFactor: number;
  tilt: number;
  /** The ten direct ratios, for room indices 0.6, 0.8, 1, 1.25, 1.5, 2, 2.5, 3, 4 and 5. */
  directRatios: Float32Array;
  /** The C-plane angles (cPlaneCount) and the gamma angles (gammaCount), degrees, in file order. */
  cAngles: Float32Array;
  gammaAngles: Float32Array;
  /** Candela per 1000 lumen: storedPlaneCount rows of gammaCount values. */
  intensities: Float32Array;
  /**
   * The C-angle of each row of intensities (storedPlaneCount), degrees: from C0, but from C270
   * through C0 to C90 for symmetry 3.
   */
  planeAngles: Float32Array;
  /**
   * The row of intensities that holds each C-plane of cAngles over the full circle (cPlaneCount),
   * as the LM-63 output describes it: what full() gathers.
   */
  planeRows: Int32Array;
  lampSets: CandorixLampSet[];
}

/** A file that was read, converted with `{ record: false }`: one output per lamp set, in lamp-set order. */
export interface CandorixConvertedOutputs {
  ok: true;
  /** One LM-63 file per lamp set; for an LM-63 input (told by its content) its one EULUMDAT file. */
  outputs: CandorixOutput[];
  /** The input's format: "EULUMDAT", or "LM-63", read as its EULUMDAT form. */
  sourceFormat: "EULUMDAT" | "LM-63";
  /** The same as record.luminaireName and record.symmetry. */
  luminaireName: string;
  symmetry: number;
}

/** A file that was read: one output per lamp set, in lamp-set order, and the record. */
export interface CandorixConverted extends CandorixConvertedOutputs {
  record: CandorixRecord;
}

/** A file that was refused. */
export interface CandorixRefused {
  ok: false;
  /** Why, in English. */
  reason: string;
  /** The line (1-based) where reading stopped, 0 when none. */
  line: number;
  /** The reason as a stable number (the C interface's candorix_error). */
  error: number;
  outputs: [];
}

export type CandorixResult = CandorixConverted | CandorixRefused;
/** What convert() gives with `{ record: false }`. */
export type CandorixOutputsResult = CandorixConvertedOutputs | CandorixRefused;

export interface CandorixConvertOptions {
  /** false leaves the record out of the result, for callers that want only the outputs (faster). Default true. */
  record?: boolean;
  /**
   * The edition of the LM-63 outputs, as the command line's --lm63: 1995
   * (the default), 2002 or 2019. With 2002 and 2019 several lamp sets are
   * named lamp_00.ies, lamp_01.ies, ... Another value throws a RangeError.
   */
  lm63?: 1995 | 2002 | 2019;
}

/** convert()'s result for its options: without the record when `record` is false. */
export type CandorixResultFor<Options extends CandorixConvertOptions> =
  Options extends { record: false } ? CandorixOutputsResult
    : Options extends { record?: true } ? CandorixResult : CandorixResult | CandorixOutputsResult;

/** The bytes of a file: a Uint8Array (node's Buffer is one), an ArrayBuffer or another view. */
export type CandorixBytes = Uint8Array | ArrayBuffer | ArrayBufferView;

export interface Candorix {
  /**
   * Converts the bytes of an EULUMDAT file. `path` (default "lamp.ldt")
   * names the input: each output quotes it and is named after it. Never
   * throws for any bytes (a RangeError for an lm63 that names no edition).
   */
  convert<Options extends CandorixConvertOptions = {}>(bytes: CandorixBytes, path?: string,
    options?: Options): CandorixResultFor<Options>;
  /** The module's memory in bytes; it grows with the largest file converted. */
  readonly memoryBytes: number;
}

/** Something with the bytes of a fetched file, as fetch's Response. */
export interface CandorixResponseLike {
  readonly ok?: boolean;
  readonly status?: number;
  readonly url?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface CandorixOptions {
  /**
   * candorix_wasm.wasm supplied instead of loaded from beside the module:
   * its bytes, a compiled WebAssembly.Module, or a Response or the promise
   * of one (`fetch(url)`).
   */
  wasm?: ArrayBuffer | ArrayBufferView | CandorixResponseLike | PromiseLike<CandorixResponseLike> | object;
}

/** A record's intensities over the full circle. */
export interface CandorixFullCircle {
  /** The file's C-angles, 0 <= C < 360: a copy of record.cAngles. */
  cAngles: Float32Array;
  /** Candela per 1000 lumen: one row of gammaCount values for each of cAngles. */
  intensities: Float32Array;
}

/** The intensities of every C-plane of the file, the planes the symmetry leaves out filled in as the LM-63 output describes them. */
export function full(record: CandorixRecord): CandorixFullCircle;

/** Loads the WebAssembly module (once) and returns a converter. */
export function createCandorix(options?: CandorixOptions): Promise<Candorix>;
export default createCandorix;
