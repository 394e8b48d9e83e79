import { buildModel, type TopicSource } from "./model";
import { topicGroups } from "./grouping";

/** Groups the cards of one request off the window's thread. */
self.onmessage = (event: MessageEvent<{ id: number; sources: TopicSource[] }>) => {
  const started = performance.now();
  const groups = topicGroups(buildModel(event.data.sources));
  self.postMessage({ id: event.data.id, groups, elapsed: performance.now() - started });
};
