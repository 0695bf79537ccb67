#pragma once
// Asks for a testimonial at a calm moment: when a document becomes the open one and whenever
// the launch flow is ready again (at each appearance of the window, after onboarding or the AI
// setup wizard), 1.5 s later, only while a document is open, the flow is ready and no other
// sheet is showing; the prompt manager then decides whether the question is due.

namespace mirefell {

class DocumentManager;
class MainWindow;

void installTestimonialPrompt(MainWindow& window, DocumentManager& library);

} // namespace mirefell
