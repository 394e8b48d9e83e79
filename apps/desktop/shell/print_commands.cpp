#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include "commands/pdf_output_commands.h"
#include "platform/files.h"
#include "shell/gobject.h"
#include "shell/main_thread.h"
#include "shell/shell_commands.h"

namespace orvu {
namespace {

/// Nothing when the job reached the printer or the user cancelled; else why it didn't.
using Outcome = std::optional<std::string>;
using Reply = std::function<void(Outcome)>;

/// A job on its way to the printer, which reads the PDF from a file of its own.
struct Job {
  Ref<GtkPrintJob> job;
  /// A folder that only this user may enter, and the PDF in it.
  Path folder;
  Path file;
  Reply reply;

  ~Job() {
    if (!file.empty()) unlink(file.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

void write_spool_file(Job& job, std::string_view pdf) {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* folder = g_dir_make_tmp("orvu-print-XXXXXX", &error);
  if (folder == nullptr) throw Error("Couldn't prepare the PDF for printing: {}", error->message);
  job.folder = folder;
  create_file(job.folder / "document.pdf", pdf);
  job.file = job.folder / "document.pdf";
}

void send_job(GtkPrintUnixDialog* dialog, std::string_view pdf, const std::string& title,
              Reply reply) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (printer == nullptr) return reply("No printer was chosen.");
  if (!gtk_printer_accepts_pdf(printer)) {
    return reply(fmt::format("{} can't print PDF files.", gtk_printer_get_name(printer)));
  }
  const Ref<GtkPrintSettings> settings(gtk_print_unix_dialog_get_settings(dialog));
  GtkPageSetup* page_setup = gtk_print_unix_dialog_get_page_setup(dialog);
  auto job = std::make_unique<Job>();
  job->job.reset(gtk_print_job_new(title.c_str(), printer, settings.get(), page_setup));
  job->reply = std::move(reply);
  try {
    write_spool_file(*job, pdf);
  } catch (const Error& error) {
    return job->reply(error.what());
  }
  g_autoptr(GError) error = nullptr;
  if (!gtk_print_job_set_source_file(job->job.get(), job->file.c_str(), &error)) {
    return job->reply(error->message);
  }
  GtkPrintJob* sent = job->job.get();
  gtk_print_job_send(
      sent,
      [](GtkPrintJob*, gpointer data, const GError* failure) {
        static_cast<Job*>(data)->reply(failure ? Outcome(failure->message) : std::nullopt);
      },
      job.release(), destroy_boxed<Job>);
}

/// Printing to a file names it after the document, in the documents folder; GTK's own choice is the
/// folder that Orvu was started in.
Ref<GtkPrintSettings> initial_settings(const std::string& title) {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::string name = title + ".pdf";
  std::replace(name.begin(), name.end(), '/', '-');
  g_autofree gchar* path =
      g_build_filename(folder ? folder : g_get_home_dir(), name.c_str(), nullptr);
  g_autofree gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  Ref<GtkPrintSettings> settings(gtk_print_settings_new());
  if (uri != nullptr) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  return settings;
}

/// Shows the system's print dialog, modal to `parent`, and prints `pdf` as the user chooses.
void print_pdf(GtkWindow* parent, std::string pdf, std::string title, Reply reply) {
  GtkWidget* dialog = gtk_print_unix_dialog_new("Print", parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), true);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), true);
  // The printer receives the PDF itself, so it is the printer that applies copies and ranges.
  gtk_print_unix_dialog_set_manual_capabilities(GTK_PRINT_UNIX_DIALOG(dialog),
                                                static_cast<GtkPrintCapabilities>(0));
  gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), initial_settings(title).get());
  on_signal(dialog, "response",
            [pdf = std::move(pdf), title = std::move(title), reply = std::move(reply)](
                GtkWidget* self, gint response) {
              if (response == GTK_RESPONSE_OK) {
                send_job(GTK_PRINT_UNIX_DIALOG(self), pdf, title, reply);
              } else {
                reply(std::nullopt);
              }
              gtk_widget_destroy(self);
            });
  gtk_widget_show(dialog);
}

}  // namespace

void add_print_commands(Commands& commands, Windows& windows) {
  commands.async("print_pdf", {}, [&windows](const Call& call) {
    const std::string pdf(read_pdf_body(call));
    const std::string title =
        read_optional_header(call, "title").value_or(g_get_application_name());
    const Outcome failure = ask_main_thread<Outcome>([&](const auto& reply) {
      print_pdf(windows.get(call.window).native(), pdf, title, reply);
    });
    if (failure) throw Error("{}", *failure);
  });
}

}  // namespace orvu
