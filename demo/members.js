// The member list: kept in the page's local storage, seeded with a few sample members.
'use strict';

const Members = (function () {
  const KEY = 'quillory-demo-members';
  const SEED = [
    { name: 'Ada Brennan', email: 'ada.brennan@example.org', tier: 'Standard', since: '2019-03-14',
      website: 'https://ada-brennan.example.org/' },
    { name: 'Tomás Ferreira', email: 'tomas@example.org', tier: 'Family', since: '2021-09-01' },
    { name: 'Mei Lin', email: 'mei.lin@example.org', tier: 'Student', since: '2023-01-23',
      website: 'https://meilin.example.org/portfolio' },
    { name: 'Oluwaseun Adeyemi', email: 'seun@example.org', tier: 'Honorary', since: '2012-06-30' },
  ];
  const TIERS = ['Standard', 'Family', 'Student', 'Honorary'];

  function load() {
    try {
      const stored = JSON.parse(localStorage.getItem(KEY));
      if (Array.isArray(stored)) return stored;
    } catch (e) { /* a damaged entry is replaced by the sample list */ }
    return SEED.map((m, i) => Object.assign({ id: i + 1 }, m));
  }

  let list = load();

  function save() {
    try { localStorage.setItem(KEY, JSON.stringify(list)); } catch (e) { /* storage full or off */ }
  }

  // Returns an error text, or null when the member can be stored.
  function validate(member, id) {
    if (!member.name.trim()) return 'A name is required.';
    if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(member.email)) return 'The e-mail address does not look right.';
    if (!TIERS.includes(member.tier)) return 'Unknown membership.';
    if (!/^\d{4}-\d{2}-\d{2}$/.test(member.since)) return 'A start date is required.';
    const email = member.email.trim().toLowerCase();
    if (list.some(m => m.id !== id && m.email.toLowerCase() === email)) return 'Another member has this e-mail address.';
    return null;
  }

  return {
    all() { return list.slice().sort((a, b) => a.name.localeCompare(b.name)); },
    get(id) { return list.find(m => m.id === id) || null; },
    validate,
    add(member) {
      const id = list.reduce((max, m) => Math.max(max, m.id), 0) + 1;
      list.push(Object.assign({ id }, member));
      save();
      return id;
    },
    update(id, member) {
      list = list.map(m => (m.id === id ? Object.assign({ id }, member) : m));
      save();
    },
    remove(id) {
      list = list.filter(m => m.id !== id);
      save();
    },
  };
})();
