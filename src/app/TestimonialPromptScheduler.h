#pragma once
// Asks for a testimonial at a calm moment: when a document becomes the open one (and once at
// start-up), 1.5 s later, only while a document is open, onboarding is finished and no other
// sheet is showing; the prompt manager then decides whether the question is due.

class QMainWindow;

namespace mirefell {

class DocumentManager;

void installTestimonialPrompt(QMainWindow& window, DocumentManager& library);

} // namespace mirefell
