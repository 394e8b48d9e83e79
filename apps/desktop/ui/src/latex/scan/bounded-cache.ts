/** A map that holds at most `capacity` entries and forgets the oldest first. */
export class BoundedCache<Key, Value> extends Map<Key, Value> {
  constructor(private readonly capacity: number) {
    super();
  }

  override set(key: Key, value: Value): this {
    this.delete(key);
    super.set(key, value);
    for (const oldest of this.keys()) {
      if (this.size <= this.capacity) break;
      this.delete(oldest);
    }
    return this;
  }

  /** The value for `key`, made by `compute` when it isn't held. */
  remember(key: Key, compute: () => Value): Value {
    if (this.has(key)) return this.get(key) as Value;
    const value = compute();
    this.set(key, value);
    return value;
  }
}
