(define (domain d)
(:types loc)
(:constants home - loc))
