import { pickSavePath } from "@/bridge/dialogs";
import { failureText } from "@/bridge/failure";
import { pdfOutputService } from "@/bridge/pdf-output";
import { tell } from "@/kit/questions.svelte";

export async function savePdf(pdf: Uint8Array, projectName: string): Promise<void> {
  try {
    const destination = await pickSavePath({
      title: "Export PDF",
      defaultPath: `${projectName}.pdf`,
      filters: [{ name: "PDF", extensions: ["pdf"] }],
    });
    if (destination !== null) await pdfOutputService.export(pdf, destination);
  } catch (error) {
    await tell("Export failed", failureText(error));
  }
}

export async function printPdf(pdf: Uint8Array, projectName: string): Promise<void> {
  try {
    await pdfOutputService.print(pdf, projectName);
  } catch (error) {
    await tell("Couldn't print", failureText(error));
  }
}
