// The members screen, and what it asks of the desktop through the bridge when it runs inside
// Quillory. Every bridge call may be refused; the screen then says so and carries on.
'use strict';

(function () {
  const $ = selector => document.querySelector(selector);
  const editor = $('#editor');
  const form = $('#member-form');
  let editingId = null;
  let pendingDelete = null;

  function bridge(module, message) {
    if (typeof window.__BRIDGE_INVOKE__ !== 'function') {
      return Promise.reject('not running inside the desktop program');
    }
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message: message });
  }

  function showStatus(text) {
    const status = $('#status');
    status.textContent = text;
    status.hidden = !text;
  }

  function cell(text, className) {
    const td = document.createElement('td');
    if (className) {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = text;
      td.appendChild(span);
    } else {
      td.textContent = text;
    }
    return td;
  }

  function button(label, className, onClick, title) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = className;
    b.textContent = label;
    if (title) b.title = title;
    b.addEventListener('click', onClick);
    return b;
  }

  // The member's name, and their web page when they have one. A link to a new window opens in
  // the user's browser: inside the desktop program the bridge hands it to the system opener.
  function nameCell(member) {
    const td = cell(member.name);
    if (!member.website) return td;
    const link = document.createElement('a');
    link.className = 'web';
    link.href = member.website;
    link.target = '_blank';
    link.rel = 'noopener';
    link.textContent = 'web';
    link.title = member.website;
    td.append(' ', link);
    return td;
  }

  function render() {
    const query = $('#search').value.trim().toLowerCase();
    const rows = Members.all().filter(m =>
      !query || m.name.toLowerCase().includes(query) || m.email.toLowerCase().includes(query));
    const body = $('#members tbody');
    body.replaceChildren();
    for (const member of rows) {
      const tr = document.createElement('tr');
      tr.append(nameCell(member), cell(member.email), cell(member.tier, 'tier'),
                cell(new Date(member.since + 'T00:00:00').toLocaleDateString()));
      const actions = document.createElement('td');
      actions.append(button('Copy', 'link', () => copyEmail(member), 'Copy the e-mail address'));
      actions.append(button('Edit', 'link', () => openEditor(member.id)));
      // Deleting takes a second click on the same button instead of a dialog.
      const confirming = pendingDelete === member.id;
      actions.append(button(confirming ? 'Really delete?' : 'Delete', 'link danger', () => {
        if (confirming) {
          Members.remove(member.id);
          pendingDelete = null;
          showStatus(member.name + ' was removed.');
        } else {
          pendingDelete = member.id;
        }
        render();
      }));
      tr.append(actions);
      body.append(tr);
    }
    $('#empty').hidden = rows.length > 0;
  }

  function openEditor(id) {
    editingId = id;
    const member = id === null ? null : Members.get(id);
    $('#editor-title').textContent = member ? 'Edit member' : 'Add member';
    form.name.value = member ? member.name : '';
    form.email.value = member ? member.email : '';
    form.tier.value = member ? member.tier : 'Standard';
    form.since.value = member ? member.since : new Date().toISOString().slice(0, 10);
    $('#form-error').hidden = true;
    editor.showModal();
    form.name.focus();
  }

  form.addEventListener('submit', event => {
    const member = {
      name: form.name.value.trim(),
      email: form.email.value.trim(),
      tier: form.tier.value,
      since: form.since.value,
    };
    // The web page is not edited here; an edited member keeps theirs.
    const stored = editingId === null ? null : Members.get(editingId);
    if (stored && stored.website) member.website = stored.website;
    const problem = Members.validate(member, editingId);
    if (problem) {
      event.preventDefault();
      $('#form-error').textContent = problem;
      $('#form-error').hidden = false;
      return;
    }
    if (editingId === null) {
      Members.add(member);
      showStatus(member.name + ' was added.');
      announce('Member added', member.name + ' <' + member.email + '> joined as ' + member.tier + '.');
    } else {
      Members.update(editingId, member);
      showStatus(member.name + ' was updated.');
    }
    render();
  });
  $('#cancel').addEventListener('click', () => editor.close());
  $('#add').addEventListener('click', () => openEditor(null));
  $('#search').addEventListener('input', render);
  $('#export').addEventListener('click', exportList);

  function csvField(text) {
    return /[",\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }

  // Asks where to save through the desktop's file picker, then writes the file through the
  // bridge; the picked file is the only one the page may write.
  async function exportList() {
    const lines = [['Name', 'E-mail', 'Membership', 'Member since']]
      .concat(Members.all().map(m => [m.name, m.email, m.tier, m.since]))
      .map(fields => fields.map(csvField).join(','));
    try {
      const path = await bridge('Dialog', {
        cmd: 'saveDialog',
        options: { title: 'Export members', defaultPath: 'members.csv',
                   filters: [{ name: 'CSV', extensions: ['csv'] }] },
      });
      if (path === null) return;
      const bytes = Array.from(new TextEncoder().encode(lines.join('\n') + '\n'));
      await bridge('Fs', { cmd: 'writeFile', path: path, contents: bytes, options: {} });
      showStatus('Exported ' + (lines.length - 1) + ' members to ' + path + '.');
    } catch (error) {
      showStatus('Export failed: ' + describeFailure(error));
    }
  }

  // Puts a member's address on the desktop's clipboard, for pasting into a mail program.
  async function copyEmail(member) {
    try {
      await bridge('Clipboard', { cmd: 'writeText', data: member.email });
      showStatus('Copied ' + member.email + ' to the clipboard.');
    } catch (error) {
      showStatus('Copying failed: ' + describeFailure(error));
    }
  }

  // A desktop notification; where there is no bridge or no notification service the status
  // line has already said it all.
  function announce(title, body) {
    bridge('Notification', { cmd: 'notification', options: { title: title, body: body } }).catch(() => {});
  }

  // A system-wide shortcut that brings the window forward with the search box ready, whichever
  // program has the focus.
  const SEARCH_SHORTCUT = 'CommandOrControl+Shift+F';
  async function registerSearchShortcut() {
    if (typeof window.__BRIDGE_INVOKE__ !== 'function') return;
    // A lasting callback: the host calls it on every press.
    const handler = window.__BRIDGE__.transformCallback(() => {
      bridge('Window', { cmd: 'manage', data: { cmd: { type: 'setFocus' } } }).catch(() => {});
      const search = $('#search');
      search.focus();
      search.select();
      requestAnimationFrame(() => requestAnimationFrame(() => tellLauncher('search-focused')));
    }, false);
    try {
      await bridge('GlobalShortcut', { cmd: 'register', shortcut: SEARCH_SHORTCUT, handler: handler });
      $('#search').title = 'Ctrl+Shift+F brings you here from any program';
      tellLauncher('search-shortcut');
    } catch (error) {
      console.warn('The search shortcut is not available: ' + describeFailure(error));
    }
  }

  // The launcher of scripts/run.sh follows the demo through the serving origin, which ignores
  // the request when it has no such endpoint.
  function tellLauncher(kind) {
    fetch('/report', { method: 'POST', headers: { 'Content-Type': 'text/plain' },
                       body: JSON.stringify({ kind: kind }) }).catch(() => {});
  }

  function describeFailure(error) {
    return typeof error === 'string' ? error : (error && error.message) || String(error);
  }

  async function showAbout() {
    const about = $('#about');
    if (typeof window.__BRIDGE_INVOKE__ !== 'function') {
      about.textContent = 'Running in a browser: the desktop bridge is not available.';
      return;
    }
    try {
      const [name, version, bridgeVersion] = await Promise.all([
        bridge('App', { cmd: 'getAppName' }),
        bridge('App', { cmd: 'getAppVersion' }),
        bridge('App', { cmd: 'getBridgeVersion' }),
      ]);
      about.textContent = name + ' ' + version + ' · bridge ' + bridgeVersion;
    } catch (error) {
      about.textContent = 'Desktop bridge unavailable: ' + describeFailure(error);
      about.className = 'unavailable';
    }
    const platform = $('#platform');
    try {
      const [kind, version, arch] = await Promise.all([
        bridge('Os', { cmd: 'osType' }),
        bridge('Os', { cmd: 'version' }),
        bridge('Os', { cmd: 'arch' }),
      ]);
      platform.textContent = kind + ' ' + version + ' (' + arch + ')';
    } catch (error) {
      platform.textContent = 'System information unavailable: ' + describeFailure(error);
      platform.className = 'unavailable';
    }
  }

  render();
  registerSearchShortcut();
  showAbout().finally(() => {
    // Two frames later the footer is on screen; a launcher waiting to take a screenshot is
    // told through the serving origin, which ignores the request when it has no such endpoint.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      document.body.dataset.ready = 'true';
      fetch('/report', { method: 'POST', headers: { 'Content-Type': 'text/plain' },
                         body: JSON.stringify({ kind: 'demo-ready' }) }).catch(() => {});
    }));
  });
})();
