'use strict';
// Keeps a results page current: the server pushes its change counter over a WebSocket;
// when it differs from the page's, the page fetches itself again and replaces its <main>.
// While the push connection is down the page polls the counter once a second, and
// catches up as soon as either tells it of a change it has not shown.
(function () {
  const body = document.body;
  const status = document.getElementById('live-status');
  let shown = Number(body.dataset.change);
  let wanted = shown;
  let loading = false;
  let socket = null;
  let pollTimer = null;
  let retryTimer = null;

  function setStatus(text, on) {
    if (!status) return;
    status.textContent = text;
    status.className = on ? 'on' : 'off';
  }

  function searchBox() {
    return document.getElementById('search');
  }

  function applySearch() {
    const box = searchBox();
    const query = box ? box.value.trim().toLowerCase() : '';
    for (const row of document.querySelectorAll('tr[data-search]'))
      row.classList.toggle('filtered', query !== '' && !row.dataset.search.includes(query));
  }

  async function refresh() {
    if (loading) return;
    loading = true;
    try {
      while (wanted !== shown) {
        const target = wanted;
        const response = await fetch(location.pathname, { cache: 'no-store' });
        const page = new DOMParser().parseFromString(await response.text(), 'text/html');
        const fresh = page.getElementById('live');
        if (!fresh) throw new Error('no results in the page');
        const box = searchBox();
        const query = box ? box.value : '';
        const focused = box !== null && document.activeElement === box;
        document.getElementById('live').replaceWith(document.adoptNode(fresh));
        const newBox = searchBox();
        if (newBox) {
          newBox.value = query;
          newBox.addEventListener('input', applySearch);
          if (focused) newBox.focus();
        }
        applySearch();
        shown = Number(page.body.dataset.change);
        body.dataset.change = String(shown);
        if (wanted === target) wanted = shown;
        screenPages.refit();
      }
    } catch (error) {
      setTimeout(refresh, 1000);
    } finally {
      loading = false;
    }
  }

  function changeArrived(text) {
    const change = Number(text);
    if (!Number.isFinite(change)) return;
    wanted = change;
    refresh();
  }

  async function poll() {
    try {
      const response = await fetch('/api/v1/change', { cache: 'no-store' });
      changeArrived((await response.json()).change);
    } catch (error) {
      setStatus('○ 接続待ち', false);
    }
  }

  function startPolling() {
    if (pollTimer === null) pollTimer = setInterval(poll, 1000);
    poll();
  }

  function stopPolling() {
    if (pollTimer !== null) clearInterval(pollTimer);
    pollTimer = null;
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    try {
      socket = new WebSocket(scheme + '//' + location.host + '/live');
    } catch (error) {
      startPolling();
      return;
    }
    socket.onopen = function () {
      stopPolling();
      setStatus('● 速報中', true);
    };
    socket.onmessage = function (event) {
      changeArrived(event.data);
    };
    socket.onclose = function () {
      socket = null;
      setStatus('○ 再接続中', false);
      startPolling();
      clearTimeout(retryTimer);
      retryTimer = setTimeout(connect, 3000);
    };
  }

  // The big screen shows as many rows as fit, a page at a time, and the teams between
  // rounds through the field.
  const screenPages = (function () {
    const active = body.classList.contains('screen');
    let page = 0;

    function pages() {
      const rows = Array.from(document.querySelectorAll('.screen-individual tbody tr'));
      const header = document.querySelector('header');
      const head = document.querySelector('.screen-individual thead');
      const sample = rows[0];
      const free = window.innerHeight - (header ? header.offsetHeight : 0)
        - (head ? head.offsetHeight : 0) - 16;
      const perPage = sample ? Math.max(1, Math.floor(free / Math.max(1, sample.offsetHeight))) : 1;
      return { rows, perPage, count: Math.ceil(rows.length / perPage) + 1 };
    }

    function show() {
      if (!active) return;
      for (const row of document.querySelectorAll('.screen-individual tbody tr'))
        row.classList.remove('offpage');
      const { rows, perPage, count } = pages();
      page = page % count;
      const teamsTurn = page === count - 1;
      document.querySelector('.screen-individual').classList.toggle('offpage', teamsTurn);
      document.querySelector('.screen-teams').classList.toggle('offpage', !teamsTurn);
      rows.forEach(function (row, index) {
        row.classList.toggle('offpage', teamsTurn || Math.floor(index / perPage) !== page);
      });
    }

    if (active) {
      setInterval(function () {
        page += 1;
        show();
      }, 8000);
      window.addEventListener('resize', show);
      show();
    }
    return { refit: show };
  })();

  const box = searchBox();
  if (box) box.addEventListener('input', applySearch);
  connect();
})();
