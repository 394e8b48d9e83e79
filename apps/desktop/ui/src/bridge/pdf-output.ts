import { callWithBytes } from "./call";

export const pdfOutputService = {
  /** `destination` is an absolute path that ends in ".pdf". */
  export: (pdf: Uint8Array, destination: string) =>
    callWithBytes("export_pdf", pdf, { destination }),
  print: (pdf: Uint8Array, title: string) => callWithBytes("print_pdf", pdf, { title }),
};
