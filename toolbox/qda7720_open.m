function [session, closer] = qda7720_open(resource, idQuery, reset)
%QDA7720_OPEN  Open a qda7720 session that closes itself.
%   [session, closer] = qda7720_open(resource) opens the module(s) at
%   resource ('VXI0::8::INSTR') with the identification query and a reset,
%   and returns the session (a uint32 handle) and an onCleanup object that
%   closes the session when it is cleared: when the function holding it
%   returns, when an error leaves that function, or on clear closer.
%
%   [session, closer] = qda7720_open(resource, idQuery, reset) chooses the
%   identification query and the reset (1 or 0 each, default 1).
%
%   session = qda7720_open(...) without the second output returns a
%   session that stays open until qda7720_call('close', session).
%
%   A failure to open raises the error of qda7720_call ('init'), at the
%   caller's line.
%
%   Example:
%     [h, closer] = qda7720_open('VXI0::8::INSTR');
%     qda7720_call('setSpan', h, 1, 20000);
%     span = qda7720_call('getSpan', h, 1);
%     clear closer
%
%   Inside a function, the closer closes the session when the function
%   returns and when an error leaves it.
%
%   Close the session through the closer only (clear closer), not with
%   qda7720_call('close', session) as well: the driver may hand the same
%   handle to a session opened later.
%
%   See also qda7720_call, onCleanup.

  if nargin < 2
    idQuery = 1;
  end
  if nargin < 3
    reset = 1;
  end
  try
    session = qda7720_call('init', resource, idQuery, reset);
  catch err
    refused_open(err);
  end
  if nargout > 1
    closer = onCleanup(@() close_session(session));
  end
end

function refused_open(err)
  % A driver error passes as it is. A refused call is about the arguments
  % of init, which are this function's shifted by one: the message says
  % so. The stack stays the caller's (qda7720_call left out its frames).
  if strncmp(err.identifier, 'qda7720:driver', 14) || ~strncmp(err.identifier, 'qda7720:', 8)
    rethrow(err);
  end
  msg = ['qda7720_open(resource, idQuery, reset) passes its arguments to ' ...
         'qda7720_call(''init'', resource, idQuery, reset), which refused them:' char(10) err.message];
  if exist('qda7720_last_failure', 'file') == 2
    failure = qda7720_last_failure();
    failure.message = msg;
    qda7720_last_failure(failure);
  end
  error(struct('message', msg, 'identifier', err.identifier, 'stack', err.stack));
end

function close_session(session)
  % Runs while the closer is destroyed, perhaps while an error unwinds: a
  % failure to close is a warning, never an error that would hide another.
  % A session that is already closed is left alone.
  try
    qda7720_call('close', session);
  catch err
    if ~strcmp(err.identifier, 'qda7720:driverInvalidSession')
      warning(err.identifier, '%s', err.message);
    end
  end
end

%!function [h, span] = measure_then_fail(fail)
%! [h, closer] = qda7720_open('VXI0::8::INSTR');
%! qda7720_call('setSpan', h, 1, 5000);
%! span = qda7720_call('getSpan', h, 1);
%! if fail
%!   qda7720_call('setRange', h, 1, 100);
%! end
%!endfunction

%!function assert_closed(h)
%! % h is no session any more: a call on it is refused as such.
%! try
%!   v = qda7720_call('getSpan', h, 1);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverInvalidSession');
%! end
%!endfunction

%!test
%! % The session is open inside, closed once the function returns.
%! [h, span] = measure_then_fail(false);
%! assert(span, 5000);
%! assert(class(h), 'uint32');
%! assert_closed(h);

%!test
%! % An error inside still closes it: opening again finds no session left
%! % (the simulated rack is read afresh only when none is open).
%! try
%!   measure_then_fail(true);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverOutOfRange');
%! end
%! ini = [tempname() '.ini'];
%! fid = fopen(ini, 'w');
%! fprintf(fid, '[module 8]\ninputs = 4\n');
%! fclose(fid);
%! setenv('QDA7720_SIM_CONFIG', ini);
%! unwind_protect
%!   [h, closer] = qda7720_open('VXI0::8::INSTR', 0, 0);
%!   [channels, inputs, sources, tachs] = qda7720_call('getNumChans', h);
%!   assert(double(inputs), 4);
%!   clear closer
%!   assert_closed(h);
%! unwind_protect_cleanup
%!   setenv('QDA7720_SIM_CONFIG', '');
%!   delete(ini);
%! end_unwind_protect

%!test
%! % Closed already: the closer leaves it alone, without a warning.
%! [h, closer] = qda7720_open('VXI0::8::INSTR');
%! qda7720_call('close', h);
%! lastwarn('');
%! clear closer
%! assert(lastwarn(), '');

%!test
%! % One output: the session stays open.
%! h = qda7720_open('VXI0::8::INSTR');
%! assert(qda7720_call('getSpan', h, 1) > 0);
%! qda7720_call('close', h);

%!error id=qda7720:driverResourceNotFound h = qda7720_open('VXI0::9::INSTR');

%!test
%! % Wrong arguments: the plug-in's identifier, and a message that says
%! % which of qda7720_open's arguments init was given.
%! try
%!   h = qda7720_open(8);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:stringExpected');
%!   lines = strsplit(err.message, "\n");
%!   assert(lines{1}, 'qda7720_open(resource, idQuery, reset) passes its arguments to qda7720_call(''init'', resource, idQuery, reset), which refused them:');
%!   assert(lines{2}, 'qda7720_call(''init''): String data expected.');
%!   assert(! isempty(strfind(err.message, 'argument 2 (resource): a double 1x1 given')));
%!   assert(qda7720_last_failure().message, err.message);
%! end
%!error id=qda7720:constantLookup h = qda7720_open('VXI0::8::INSTR', 'YES');

%!function open_a_missing_module()
%! h = qda7720_open('VXI0::9::INSTR');
%!endfunction

%!test
%! % A failure to open is raised at the caller's line, with no frame of
%! % qda7720_open or qda7720_call, and kept as the last failure.
%! try
%!   open_a_missing_module();
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverResourceNotFound');
%!   assert(err.stack(1).name, 'open_a_missing_module');
%!   assert(! any(ismember({err.stack.name}, {'qda7720_open', 'qda7720_call'})));
%!   f = qda7720_last_failure();
%!   assert({f.command, f.name}, {'init', 'ERR_RESOURCE_NOT_FOUND'});
%! end
